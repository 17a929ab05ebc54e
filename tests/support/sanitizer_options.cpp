// The sanitizers' options for every test program, read by the sanitizer runtime
// before main. Unused in builds without sanitizers.

extern "C" const char* __asan_default_options()
{
    return "detect_leaks=1:abort_on_error=0:detect_stack_use_after_return=0";
}

extern "C" const char* __lsan_default_options()
{
    return "suppressions=" QUORVANE_TESTS_DIR "/lsan.supp:print_suppressions=0";
}

extern "C" const char* __ubsan_default_options()
{
    return "print_stacktrace=1:halt_on_error=1:suppressions=" QUORVANE_TESTS_DIR "/ubsan.supp";
}
