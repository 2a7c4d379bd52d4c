# The static library as hosts that link their objects in take it: its global
# names and a C program linked by the C compiler alone, and another CMake
# project taking quorfel in by add_subdirectory and by FetchContent, or
# naming its own m_pd.h; and the projects of docs/embedding.md as it gives
# them.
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
  # The page's projects build with the default float size, so once.
  if(PD_FLOATSIZE EQUAL 32)
    foreach(how subdirectory fetchcontent)
      add_test(NAME embedding_docs_${how}
        COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/docs_projects_test.sh ${how} ${PROJECT_SOURCE_DIR})
    endforeach()
    set_tests_properties(embedding_docs_fetchcontent PROPERTIES SKIP_RETURN_CODE 77)
    set_tests_properties(embedding_docs_subdirectory embedding_docs_fetchcontent PROPERTIES LABELS "package;slow")
  endif()
  set_tests_properties(static_library PROPERTIES LABELS package)
  set_tests_properties(embedding_subdirectory embedding_fetchcontent embedding_own_header
    PROPERTIES LABELS "package;slow")
endif()
