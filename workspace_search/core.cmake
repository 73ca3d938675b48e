# Findwell's portable core: answer readers, addresses, account context, click
# addresses, formatting and the window's pure decisions. No Windows headers;
# built and tested natively. Code includes it as "core/xxx.h".
add_library(findwell_core STATIC
  ${CMAKE_CURRENT_LIST_DIR}/core/account_context.cpp
  ${CMAKE_CURRENT_LIST_DIR}/core/click.cpp
  ${CMAKE_CURRENT_LIST_DIR}/core/dialog_lifecycle.cpp
  ${CMAKE_CURRENT_LIST_DIR}/core/endpoints.cpp
  ${CMAKE_CURRENT_LIST_DIR}/core/face_cache.cpp
  ${CMAKE_CURRENT_LIST_DIR}/core/formatting.cpp
  ${CMAKE_CURRENT_LIST_DIR}/core/json_read.cpp
  ${CMAKE_CURRENT_LIST_DIR}/core/results.cpp
  ${CMAKE_CURRENT_LIST_DIR}/core/row_view.cpp
  ${CMAKE_CURRENT_LIST_DIR}/core/search_logic.cpp
  ${CMAKE_CURRENT_LIST_DIR}/core/service_settings.cpp)
target_include_directories(findwell_core PUBLIC ${CMAKE_CURRENT_LIST_DIR})
target_link_libraries(findwell_core PUBLIC zq::jsoncpp zq_common_portable)

