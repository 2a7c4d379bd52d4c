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
  add_library(quorfel-bench-peers OBJECT ${bench_dir}/peers.cpp ${bench_dir}/to_chars_peer.cpp ${bench_dir}/fmt_peer.cpp)
  target_link_libraries(quorfel-bench-peers PRIVATE quorfel-formatter)

  add_executable(quorfel-format-bench ${bench_dir}/format_bench.cpp $<TARGET_OBJECTS:quorfel-bench-peers>)
  target_link_libraries(quorfel-format-bench PRIVATE quorfel-formatter benchmark::benchmark)

  # Debug information lets callgrind name the loop it is told to count.
  add_executable(quorfel-count-driver ${bench_dir}/format_count_driver.cpp $<TARGET_OBJECTS:quorfel-bench-peers>)
  target_link_libraries(quorfel-count-driver PRIVATE quorfel-formatter)
  target_compile_options(quorfel-count-driver PRIVATE -g)

  if(TARGET quorfel-host)
    add_executable(quorfel-message-bench ${bench_dir}/message_bench.cpp)
    target_compile_options(quorfel-message-bench PRIVATE -Wno-cast-function-type)
    target_compile_definitions(quorfel-message-bench PRIVATE "QUORFEL_MODULE_PATH=\"$<TARGET_FILE:quorfel>\"")
    target_link_libraries(quorfel-message-bench PRIVATE quorfel-formatter quorfel-host benchmark::benchmark)
    add_dependencies(quorfel-message-bench quorfel)

    # Wall-clock time on streams of varying values, through a host that
    # interns every result and one that only touches it; without Google
    # Benchmark, so that a clang build of it needs nothing more.
    add_executable(quorfel-stream-bench ${bench_dir}/stream_bench.cpp $<TARGET_OBJECTS:quorfel-bench-peers>)
    target_link_libraries(quorfel-stream-bench PRIVATE quorfel-formatter quorfel-host)

    # Each case's deepest message, measured on a stack of its own.
    add_executable(quorfel-stack-depth ${bench_dir}/stack_depth.cpp)
    target_compile_options(quorfel-stack-depth PRIVATE -Wno-cast-function-type)
    target_compile_definitions(quorfel-stack-depth PRIVATE "QUORFEL_MODULE_PATH=\"$<TARGET_FILE:quorfel>\"")
    target_link_libraries(quorfel-stack-depth PRIVATE quorfel-formatter quorfel-host)
    add_dependencies(quorfel-stack-depth quorfel)
  endif()
endif()
