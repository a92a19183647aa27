// The print system's library is loaded the first time the program prints, not at every start:
// libcups brings some twenty libraries of its own (TLS, Kerberos, service discovery and their
// helpers), which cost each start about 6 ms and 3 MiB while only printing needs them (bench/
// measures it). The platform library is therefore not linked against libcups; it is linked
// against these definitions of the libcups functions that printing.cpp calls, and each passes
// its call on to the library's own function, looked up on first use. Where the library cannot
// be loaded, every call fails as it would with no print server to talk to, and the server's
// name and cupsLastErrorString() say why.
//
// A program that also links libcups itself (the print suite does) may get either these
// definitions or the library's own, as its linker picks; both end in the same loaded library.
#include <cups/cups.h>
#include <dlfcn.h>
#include <string>

namespace {

struct Library {
    void *handle = nullptr;
    std::string problem; // why it could not be loaded
};

const Library &library()
{
    static const Library lib = [] {
        Library l;
        l.handle = dlopen("libcups.so.2", RTLD_NOW | RTLD_LOCAL);
        if (!l.handle) {
            const char *e = dlerror();
            l.problem = e ? e : "libcups.so.2 could not be loaded";
        }
        return l;
    }();
    return lib;
}

template <typename F>
F *lookUp(const char *name)
{
    void *const handle = library().handle;
    return handle ? reinterpret_cast<F *>(dlsym(handle, name)) : nullptr;
}

const char *loadProblem() { return library().problem.c_str(); }

} // namespace

// One definition: the library's function of the same name with the same arguments, or
// `fallback` when there is none. The parameter lists are checked against cups.h, which
// declares every one of these.
#define FIB_CUPS_FORWARD(ret, name, params, args, fallback)                                   \
    ret name params                                                                           \
    {                                                                                         \
        static auto *const f = lookUp<decltype(name)>(#name);                                 \
        return f ? f args : fallback;                                                         \
    }

extern "C" {
FIB_CUPS_FORWARD(const char *, cupsServer, (void), (), loadProblem())
FIB_CUPS_FORWARD(int, ippPort, (void), (), 631)
FIB_CUPS_FORWARD(http_encryption_t, cupsEncryption, (void), (), HTTP_ENCRYPTION_IF_REQUESTED)
FIB_CUPS_FORWARD(http_t *, httpConnect2,
                 (const char *host, int port, http_addrlist_t *addrlist, int family, http_encryption_t encryption,
                  int blocking, int msec, int *cancel),
                 (host, port, addrlist, family, encryption, blocking, msec, cancel), nullptr)
FIB_CUPS_FORWARD(void, httpSetTimeout, (http_t * http, double timeout, http_timeout_cb_t cb, void *user_data),
                 (http, timeout, cb, user_data), void())
FIB_CUPS_FORWARD(void, httpClose, (http_t * http), (http), void())
FIB_CUPS_FORWARD(ipp_t *, ippNewRequest, (ipp_op_t op), (op), nullptr)
FIB_CUPS_FORWARD(void, ippDelete, (ipp_t * ipp), (ipp), void())
FIB_CUPS_FORWARD(ipp_attribute_t *, ippAddString,
                 (ipp_t * ipp, ipp_tag_t group, ipp_tag_t value_tag, const char *name, const char *language,
                  const char *value),
                 (ipp, group, value_tag, name, language, value), nullptr)
FIB_CUPS_FORWARD(ipp_attribute_t *, ippAddStrings,
                 (ipp_t * ipp, ipp_tag_t group, ipp_tag_t value_tag, const char *name, int num_values,
                  const char *language, const char *const *values),
                 (ipp, group, value_tag, name, num_values, language, values), nullptr)
FIB_CUPS_FORWARD(ipp_attribute_t *, ippFindAttribute, (ipp_t * ipp, const char *name, ipp_tag_t value_tag),
                 (ipp, name, value_tag), nullptr)
FIB_CUPS_FORWARD(const char *, ippGetString, (ipp_attribute_t * attr, int element, const char **language),
                 (attr, element, language), nullptr)
FIB_CUPS_FORWARD(ipp_t *, ippGetCollection, (ipp_attribute_t * attr, int element), (attr, element), nullptr)
FIB_CUPS_FORWARD(int, ippGetInteger, (ipp_attribute_t * attr, int element), (attr, element), 0)
FIB_CUPS_FORWARD(ipp_t *, cupsDoRequest, (http_t * http, ipp_t *request, const char *resource),
                 (http, request, resource), nullptr)
FIB_CUPS_FORWARD(ipp_status_t, cupsLastError, (void), (), IPP_STATUS_ERROR_INTERNAL)
FIB_CUPS_FORWARD(const char *, cupsLastErrorString, (void), (), loadProblem())
FIB_CUPS_FORWARD(cups_dest_t *, cupsGetNamedDest, (http_t * http, const char *name, const char *instance),
                 (http, name, instance), nullptr)
FIB_CUPS_FORWARD(void, cupsFreeDests, (int num_dests, cups_dest_t *dests), (num_dests, dests), void())
FIB_CUPS_FORWARD(const char *, cupsGetOption, (const char *name, int num_options, cups_option_t *options),
                 (name, num_options, options), nullptr)
FIB_CUPS_FORWARD(int, cupsCreateJob,
                 (http_t * http, const char *name, const char *title, int num_options, cups_option_t *options),
                 (http, name, title, num_options, options), 0)
FIB_CUPS_FORWARD(http_status_t, cupsStartDocument,
                 (http_t * http, const char *name, int job_id, const char *docname, const char *format, int last_document),
                 (http, name, job_id, docname, format, last_document), HTTP_STATUS_ERROR)
FIB_CUPS_FORWARD(http_status_t, cupsWriteRequestData, (http_t * http, const char *buffer, size_t length),
                 (http, buffer, length), HTTP_STATUS_ERROR)
FIB_CUPS_FORWARD(ipp_status_t, cupsFinishDocument, (http_t * http, const char *name), (http, name),
                 IPP_STATUS_ERROR_INTERNAL)
FIB_CUPS_FORWARD(ipp_status_t, cupsCancelJob2, (http_t * http, const char *name, int job_id, int purge),
                 (http, name, job_id, purge), IPP_STATUS_ERROR_INTERNAL)
}
