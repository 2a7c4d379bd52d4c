# The benchmarks and the driver that callgrind counts, built with the normal
# build whenever Google Benchmark is there, so that they keep compiling;
# scripts/bench runs them.
find_package(benchmark QUIET)
if(benchmark_FOUND)
  set(quorfel_bench_default ON)
else()
  set(quorfel_bench_default OFF)
endif()
option(QUORFEL_BENCH "Build the benchmarks" ${quorfel_bench_default})

if(QUORFEL_BENCH)
  find_package(benchmark REQUIRED)
  set(bench_dir ${PROJECT_SOURCE_DIR}/bench)

  # The peers (stb_sprintf, fmtlib's printf and format_to_n, std::to_chars),
  # compiled once for both programs.
  add_library(bench_peers OBJECT ${bench_dir}/peers.cpp ${bench_dir}/to_chars_peer.cpp ${bench_dir}/fmt_peer.cpp)
  target_include_directories(bench_peers PRIVATE ${PROJECT_SOURCE_DIR}/src)
  target_compile_options(bench_peers PRIVATE -Wall -Wextra)

  add_executable(format_bench ${bench_dir}/format_bench.cpp $<TARGET_OBJECTS:bench_peers>)
  target_include_directories(format_bench PRIVATE ${PROJECT_SOURCE_DIR}/src)
  target_compile_options(format_bench PRIVATE -Wall -Wextra)
  target_link_libraries(format_bench PRIVATE benchmark::benchmark)

  # Debug information lets callgrind name the loop it is told to count.
  add_executable(format_count_driver ${bench_dir}/format_count_driver.cpp $<TARGET_OBJECTS:bench_peers>)
  target_include_directories(format_count_driver PRIVATE ${PROJECT_SOURCE_DIR}/src)
  target_compile_options(format_count_driver PRIVATE -Wall -Wextra -g)

  if(TARGET pd)
    add_executable(message_bench ${bench_dir}/message_bench.cpp)
    target_compile_options(message_bench PRIVATE -Wall -Wextra -Wno-cast-function-type)
    target_compile_definitions(message_bench PRIVATE "QUORFEL_MODULE_PATH=\"$<TARGET_FILE:quorfel>\"")
    target_link_libraries(message_bench PRIVATE pd benchmark::benchmark)
    add_dependencies(message_bench quorfel)

    # Wall-clock time on streams of varying values, through a host that
    # interns every result and one that only touches it; without Google
    # Benchmark, so that a clang build of it needs nothing more.
    add_executable(stream_bench ${bench_dir}/stream_bench.cpp $<TARGET_OBJECTS:bench_peers>)
    target_include_directories(stream_bench PRIVATE ${PROJECT_SOURCE_DIR}/src)
    target_compile_options(stream_bench PRIVATE -Wall -Wextra)
    target_link_libraries(stream_bench PRIVATE pd)

    # Each case's deepest message, measured on a stack of its own.
    add_executable(stack_depth ${bench_dir}/stack_depth.cpp)
    target_include_directories(stack_depth PRIVATE ${PROJECT_SOURCE_DIR}/src)
    target_compile_options(stack_depth PRIVATE -Wall -Wextra -Wno-cast-function-type)
    target_compile_definitions(stack_depth PRIVATE "QUORFEL_MODULE_PATH=\"$<TARGET_FILE:quorfel>\"")
    target_link_libraries(stack_depth PRIVATE pd)
    add_dependencies(stack_depth quorfel)
  endif()
endif()
