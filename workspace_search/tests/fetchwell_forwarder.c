/* A fetchwell.dll that lacks one export: every name it has is forwarded to
 * the real library, copied beside it as fetchwell_real.dll (see the .def
 * files). Findwell must bind what it calls and nothing more. */
