#pragma once
// The print system's library is loaded the first time the program prints, not at every start:
// libcups brings some twenty libraries of its own (TLS, Kerberos, service discovery and their
// helpers), which cost each start about 6 ms and 3 MiB while only printing needs them (bench/
// measures it). The platform library is therefore not linked against libcups; printing calls it
// through the function pointers below, looked up in the library on first use.
#include <cups/cups.h>

#include <QString>

namespace platform::cups {

// Every libcups function that printing calls. Each member of Api keeps the library's name and
// takes its type from the library's own declaration in cups.h, so a call through it is checked
// as a direct call would be. The exchanges with the server are made of the library's HTTP and
// IPP pieces rather than its request functions, which read an answer of any length and wait
// for a server that keeps sending as long as it sends.
#define FIB_CUPS_FUNCTIONS(F)                                                                                          \
    F(cupsServer)                                                                                                      \
    F(ippPort)                                                                                                         \
    F(cupsEncryption)                                                                                                  \
    F(cupsUser)                                                                                                        \
    F(httpConnect2)                                                                                                    \
    F(httpSetTimeout)                                                                                                  \
    F(httpGetFd)                                                                                                       \
    F(httpClose)                                                                                                       \
    F(httpClearFields)                                                                                                 \
    F(httpSetField)                                                                                                    \
    F(httpSetLength)                                                                                                   \
    F(httpPost)                                                                                                        \
    F(httpWrite2)                                                                                                      \
    F(httpUpdate)                                                                                                      \
    F(httpError)                                                                                                       \
    F(httpRead2)                                                                                                       \
    F(httpAssembleURIf)                                                                                                \
    F(ippNew)                                                                                                          \
    F(ippNewRequest)                                                                                                   \
    F(ippDelete)                                                                                                       \
    F(ippLength)                                                                                                       \
    F(ippWrite)                                                                                                        \
    F(ippReadIO)                                                                                                       \
    F(ippAddString)                                                                                                    \
    F(ippAddStrings)                                                                                                   \
    F(ippAddInteger)                                                                                                   \
    F(ippAddBoolean)                                                                                                   \
    F(ippFindAttribute)                                                                                                \
    F(ippGetStatusCode)                                                                                                \
    F(ippGetString)                                                                                                    \
    F(ippGetCollection)                                                                                                \
    F(ippGetInteger)                                                                                                   \
    F(ippErrorString)                                                                                                  \
    F(cupsParseOptions)                                                                                                \
    F(cupsFreeOptions)                                                                                                 \
    F(cupsGetOption)                                                                                                   \
    F(cupsEncodeOptions2)

struct Api {
// NOLINTNEXTLINE(bugprone-macro-parentheses): `name` is a name here, never an expression
#define FIB_CUPS_MEMBER(name) decltype(&::name) name = nullptr;
    FIB_CUPS_FUNCTIONS(FIB_CUPS_MEMBER)
#undef FIB_CUPS_MEMBER
};

// The library's functions, loaded on the first call and kept for the life of the program; null
// when the library or one of its functions cannot be found, and loadProblem() then says why in
// the loader's words.
const Api *load();
QString loadProblem();

} // namespace platform::cups
