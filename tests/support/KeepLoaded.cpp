// Every shared object a test program of the AddressSanitizer build loads
// stays mapped until the process ends. LeakSanitizer checks the heap at exit
// and names each leak by the modules its allocation came through; the
// suppressions in scripts/lsan.supp match those names. A library that unloads
// another before then (libGL lets Mesa's driver go when the last display
// closes) leaves its leaks with frames in "<unknown module>", which no
// suppression can match. Defined in the program and exported from it, this
// dlclose is the one every library calls (LeakCheckTest checks that a
// library's call reaches it): it keeps the object and reports success, so the
// object's frames are still named at the check. Our own code is never
// unloaded, so none of its leaks is hidden by this.

extern "C" __attribute__((visibility("default"))) int dlclose(void*) {
    return 0;
}
