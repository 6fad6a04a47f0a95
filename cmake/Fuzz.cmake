# libFuzzer targets. Included when BW_FUZZ is on; needs clang (the fuzz preset uses clang++-14).
if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
  message(FATAL_ERROR "BW_FUZZ needs clang: configure with the fuzz preset or -DCMAKE_CXX_COMPILER=clang++-14")
endif()

set(BW_FUZZ_SANITIZERS address,undefined)
# UB must stop the run, or the fuzzer would count it as a pass.
set(BW_FUZZ_COMMON_FLAGS -fno-omit-frame-pointer -fno-sanitize-recover=all)

# Coverage and sanitizer instrumentation for the engine layer the fuzzers drive. Everything linking
# bw_platform then also needs the sanitizer runtimes, hence the interface link options.
target_compile_options(bw_platform PRIVATE -fsanitize=fuzzer-no-link,${BW_FUZZ_SANITIZERS} ${BW_FUZZ_COMMON_FLAGS})
target_link_options(bw_platform INTERFACE -fsanitize=${BW_FUZZ_SANITIZERS})
# g++ has sized deallocation on by default in C++20 and the engine layer relies on it; clang 14 needs
# to be asked.
target_compile_options(bw_platform PRIVATE -fsized-deallocation)

# Each fuzz/*.cpp is one fuzzer, named after its file (fuzz/fuzz_prefs.cpp -> fuzz_prefs). Its seed
# files live in fuzz/corpus/<name without "fuzz_">/; run `./fuzz_prefs fuzz/corpus/prefs/*` to replay
# them once, or give the folder to fuzz from it.
file(GLOB BW_FUZZ_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/fuzz/*.cpp)
foreach(src ${BW_FUZZ_SOURCES})
  get_filename_component(name ${src} NAME_WE)
  add_executable(${name} ${src})
  target_compile_options(${name} PRIVATE -fsanitize=fuzzer,${BW_FUZZ_SANITIZERS} ${BW_FUZZ_COMMON_FLAGS})
  target_link_options(${name} PRIVATE -fsanitize=fuzzer,${BW_FUZZ_SANITIZERS})
  target_link_libraries(${name} PRIVATE bw_platform)
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR}/tests)  # the content probes
  target_compile_definitions(${name} PRIVATE BW_FUZZ_FIXTURES_DIR="${CMAKE_SOURCE_DIR}/tests/fixtures/content"
                                             BW_FUZZ_CONTENT_DIR="${CMAKE_SOURCE_DIR}/content"
                                             BW_FUZZ_DEMO_CONTENT_DIR="${CMAKE_SOURCE_DIR}/content/demo")
endforeach()

# Every fuzzer, for `cmake --build --preset fuzz --target bw_fuzzers` (what scripts/fuzz builds).
add_custom_target(bw_fuzzers)
foreach(src ${BW_FUZZ_SOURCES})
  get_filename_component(name ${src} NAME_WE)
  add_dependencies(bw_fuzzers ${name})
endforeach()
