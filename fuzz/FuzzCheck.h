#pragma once
// A property the fuzz targets hold the program to. A failed one aborts, so libFuzzer keeps the input.
// Variadic, so a condition may hold braces with commas.

#include <cstdio>
#include <cstdlib>

#define FUZZ_CHECK(...)                                                                                      \
    do {                                                                                                     \
        if (!(__VA_ARGS__)) {                                                                                \
            std::fprintf(stderr, "%s:%d: check failed: %s\n", __FILE__, __LINE__, #__VA_ARGS__);             \
            std::abort();                                                                                    \
        }                                                                                                    \
    } while (false)
