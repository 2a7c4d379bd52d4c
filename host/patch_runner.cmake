# quorfel-run --patch: the patch file reader, a library of its own for the
# tests, and the boxes and the runner inside quorfel-run, whose standard
# input is read as message boxes too.
add_library(quorfel-patch-file STATIC
  ${CMAKE_CURRENT_LIST_DIR}/patch_file.cpp
  ${CMAKE_CURRENT_LIST_DIR}/message_paths.cpp)
target_include_directories(quorfel-patch-file PUBLIC ${CMAKE_CURRENT_LIST_DIR})
target_link_libraries(quorfel-patch-file PRIVATE quorfel-formatter)
target_sources(quorfel-run PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/patch_boxes.cpp
  ${CMAKE_CURRENT_LIST_DIR}/patch_runner.cpp)
target_link_libraries(quorfel-run PRIVATE quorfel-patch-file)
