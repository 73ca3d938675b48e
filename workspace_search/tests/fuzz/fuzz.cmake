# libFuzzer programs of Findwell's core (preset native-fuzz; `./run fuzz`):
# the answer readers and the row label markup. Seeds in corpus/<name>/.
zq_add_fuzzer(findwell_answers
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/findwell_answers_fuzz.cpp
  LIBS findwell_core)
zq_add_fuzzer(findwell_markup
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/findwell_markup_fuzz.cpp
  LIBS findwell_core zq_skinkit_core)
if(TARGET findwell_markup_fuzz)
  # core/utf8.h lives beside the other core headers.
  target_include_directories(findwell_markup_fuzz PRIVATE ${CMAKE_CURRENT_LIST_DIR}/../..)
endif()
