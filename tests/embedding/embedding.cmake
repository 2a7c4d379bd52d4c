# The static library as hosts that link their objects in take it: its global
# names and a C program linked by the C compiler alone, and another CMake
# project taking quorfel in by add_subdirectory and by FetchContent, or
# naming its own m_pd.h; and the FetchContent example of docs/embedding.md.
if(CMAKE_SYSTEM_NAME STREQUAL "Linux")
  add_test(NAME static_library
    COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/static_library_test.sh ${CMAKE_C_COMPILER} ${CMAKE_NM}
      $<TARGET_FILE:quorfel-static> ${PROJECT_SOURCE_DIR} ${PD_FLOATSIZE})
  foreach(how subdirectory fetchcontent)
    add_test(NAME embedding_${how}
      COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/consumer_test.sh ${how} ${PROJECT_SOURCE_DIR} ${PD_FLOATSIZE})
  endforeach()
  add_test(NAME embedding_own_header
    COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/consumer_test.sh subdirectory ${PROJECT_SOURCE_DIR} ${PD_FLOATSIZE} own)
  add_test(NAME embedding_fetchcontent_docs
    COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/fetchcontent_docs_test.sh ${PROJECT_SOURCE_DIR} ${PD_FLOATSIZE})
  set_tests_properties(embedding_fetchcontent_docs PROPERTIES SKIP_RETURN_CODE 77)
endif()
if(CMAKE_SYSTEM_NAME STREQUAL "Linux")
  set_tests_properties(static_library PROPERTIES LABELS package)
  set_tests_properties(embedding_subdirectory embedding_fetchcontent embedding_own_header
    embedding_fetchcontent_docs PROPERTIES LABELS "package;slow")
endif()
