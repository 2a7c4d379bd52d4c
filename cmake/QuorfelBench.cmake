# The formatter's benchmark and the driver that callgrind counts, built with
# the normal build when Google Benchmark is present so that they keep compiling;
# scripts/bench runs them.
find_package(benchmark QUIET)
option(QUORFEL_BENCH "Build the benchmarks" ${benchmark_FOUND})

if(QUORFEL_BENCH)
  find_package(benchmark REQUIRED)
  add_executable(format_bench ${PROJECT_SOURCE_DIR}/bench/format_bench.cpp)
  target_include_directories(format_bench PRIVATE ${PROJECT_SOURCE_DIR}/src)
  target_compile_options(format_bench PRIVATE -Wall -Wextra)
  target_link_libraries(format_bench PRIVATE benchmark::benchmark)

  add_executable(format_count_driver ${PROJECT_SOURCE_DIR}/bench/format_count_driver.cpp)
  target_include_directories(format_count_driver PRIVATE ${PROJECT_SOURCE_DIR}/src)
  target_compile_options(format_count_driver PRIVATE -Wall -Wextra -g)
endif()
