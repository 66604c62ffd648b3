# Builds for finding faults rather than for shipping.
#
#   TIDEMARK_SANITIZE  everything that follows is built with AddressSanitizer
#                      (leak detection included) and UndefinedBehaviorSanitizer;
#                      any report stops the program, so a test fails on it.
#   TIDEMARK_THREAD_SANITIZER  instead, with ThreadSanitizer: the decoders'
#                      worker threads, each report stopping the program.
#   TIDEMARK_FUZZ      the fuzz targets under tests/fuzz as well; needs clang
#                      and one of the sanitizers. Under AddressSanitizer they
#                      are libFuzzer's, and the code under test carries the
#                      coverage instrumentation the fuzzers steer by; under
#                      ThreadSanitizer, which libFuzzer doesn't take, each
#                      runs its seeds once.
#
# tidemark_instrument_from_here() turns them on for every target defined after
# it. The chart generator comes before: it is a build step whose output the
# tests compare against, not code the program runs, and instrumenting it would
# only make every sanitizer build a few minutes longer. It still links the
# picture library, so it links the runtimes (TIDEMARK_SANITIZER_LINK_FLAGS).

option(TIDEMARK_SANITIZE "Build with AddressSanitizer and UndefinedBehaviorSanitizer" OFF)
option(TIDEMARK_THREAD_SANITIZER "Build with ThreadSanitizer" OFF)
option(TIDEMARK_FUZZ "Build the fuzz targets (clang; needs one of the sanitizers)" OFF)

if(TIDEMARK_SANITIZE AND TIDEMARK_THREAD_SANITIZER)
    message(FATAL_ERROR "AddressSanitizer and ThreadSanitizer don't go together: build each "
                        "in a tree of its own")
endif()
if(TIDEMARK_FUZZ)
    if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
        message(FATAL_ERROR "TIDEMARK_FUZZ needs clang: configure with -DCMAKE_CXX_COMPILER=clang++")
    endif()
    if(NOT TIDEMARK_SANITIZE AND NOT TIDEMARK_THREAD_SANITIZER)
        message(FATAL_ERROR "TIDEMARK_FUZZ needs a sanitizer: a fuzzer without one misses what "
                            "it came for")
    endif()
endif()

if(TIDEMARK_SANITIZE)
    if(MSVC)
        message(FATAL_ERROR "TIDEMARK_SANITIZE is for gcc and clang")
    endif()
    set(TIDEMARK_SANITIZER_FLAGS -fsanitize=address,undefined -fno-sanitize-recover=all)
    set(TIDEMARK_SANITIZER_LINK_FLAGS ${TIDEMARK_SANITIZER_FLAGS})
    if(TIDEMARK_FUZZ)
        list(APPEND TIDEMARK_SANITIZER_LINK_FLAGS -fsanitize=fuzzer-no-link)
    endif()

    # What every program of this tree runs with. Qt and the system libraries
    # aren't instrumented; the few leaks of theirs that remain at exit are
    # named in the suppression file, each with its reason.
    set(TIDEMARK_SANITIZER_ENVIRONMENT
        "ASAN_OPTIONS=detect_leaks=1:halt_on_error=1:detect_stack_use_after_return=1:check_initialization_order=1"
        "UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1"
        "LSAN_OPTIONS=suppressions=${PROJECT_SOURCE_DIR}/tests/sanitizers/lsan.supp:print_suppressions=0")
endif()

if(TIDEMARK_THREAD_SANITIZER)
    if(MSVC)
        message(FATAL_ERROR "TIDEMARK_THREAD_SANITIZER is for gcc and clang")
    endif()
    set(TIDEMARK_SANITIZER_FLAGS -fsanitize=thread)
    set(TIDEMARK_SANITIZER_LINK_FLAGS ${TIDEMARK_SANITIZER_FLAGS})
    # Qt and the codec libraries aren't instrumented: what they do with
    # memory our threads share is invisible, and the reports from inside
    # them are named in the suppression file, library by library.
    set(TIDEMARK_SANITIZER_ENVIRONMENT
        "TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1:suppressions=${PROJECT_SOURCE_DIR}/tests/sanitizers/tsan.supp:print_suppressions=0")
endif()

macro(tidemark_instrument_from_here)
    if(TIDEMARK_SANITIZE OR TIDEMARK_THREAD_SANITIZER)
        add_compile_options(${TIDEMARK_SANITIZER_FLAGS} -fno-omit-frame-pointer)
        add_link_options(${TIDEMARK_SANITIZER_FLAGS})
    endif()
    if(TIDEMARK_FUZZ AND TIDEMARK_SANITIZE)
        add_compile_options(-fsanitize=fuzzer-no-link)
    endif()
endmacro()
