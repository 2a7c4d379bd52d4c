# scripts/try-page with its port taken, or given no port, natively: it says
# so before it builds the page.
if(CMAKE_SYSTEM_NAME STREQUAL "Linux")
  add_test(NAME try_page_port
    COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/try_page_port_test.sh ${PROJECT_SOURCE_DIR})
  set_tests_properties(try_page_port PROPERTIES LABELS browser)
endif()
