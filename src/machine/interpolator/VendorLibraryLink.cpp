/*
 * Loads the interpolator library at run time and forwards version, connection and send calls to
 * three functions found in it by name. The constructor does all the loading; after a failure
 * Loaded() is false and the calls answer with a fallback value instead of going through a null
 * pointer. The library stays open until the link is destroyed.
 */
#include "machine/interpolator/VendorLibraryLink.h"

#include <cstring>

#include "core/Paths.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <dlfcn.h>
#endif

namespace plz {

std::string VendorLibraryFileName() {
#if defined(_WIN32)
    return "ZentrikCom.dll";
#elif defined(__APPLE__)
    return "libZentrikCom.dylib";
#else
    return "libZentrikCom.so";
#endif
}

namespace {

void* OpenLibrary(const std::string& path, std::string& error) {
#ifdef _WIN32
    HMODULE module = LoadLibraryA(path.c_str());
    if (!module) error = "cannot load " + path;
    return reinterpret_cast<void*>(module);
#else
    void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        // dlerror clears its message once read and may return null, so it is called once and the
        // result kept.
        const char* message = dlerror();
        error = message ? message : "cannot load " + path;
    }
    return handle;
#endif
}

void* FindSymbol(void* handle, const char* name) {
#ifdef _WIN32
    return reinterpret_cast<void*>(GetProcAddress(reinterpret_cast<HMODULE>(handle), name));
#else
    return dlsym(handle, name);
#endif
}

void CloseLibrary(void* handle) {
#ifdef _WIN32
    FreeLibrary(reinterpret_cast<HMODULE>(handle));
#else
    dlclose(handle);
#endif
}

template <typename Fn>
Fn AsFunction(void* symbol) {
    // Copies the bits instead of casting, because standard C++ does not guarantee a cast from an
    // object pointer to a function pointer.
    Fn fn;
    static_assert(sizeof fn == sizeof symbol);
    std::memcpy(&fn, &symbol, sizeof fn);
    return fn;
}

} // namespace

VendorLibraryLink::VendorLibraryLink(const std::string& path) {
    handle_ = OpenLibrary(path, error_);
    if (!handle_) return;
    version_ = AsFunction<VersionFn>(FindSymbol(handle_, "Zentrik_Dll_Version"));
    connected_ = AsFunction<ConnectedFn>(FindSymbol(handle_, "Zentrik_IsConnected"));
    send_ = AsFunction<SendFn>(FindSymbol(handle_, "Zentrik_Send"));
    // The handle stays set in this case, so the destructor still closes the library.
    if (!Loaded()) error_ = "a function of the interpolator library is missing";
}

VendorLibraryLink::~VendorLibraryLink() {
    if (handle_) CloseLibrary(handle_);
}

std::optional<int32_t> VendorLibraryLink::DllVersion() {
    if (!Loaded()) return std::nullopt;
    return version_();
}

int32_t VendorLibraryLink::IsConnected() {
    if (!Loaded()) return 0;
    return connected_();
}

int32_t VendorLibraryLink::Send(CommandBuffer& buffer) {
    if (!Loaded()) return LinkLibraryMissing;
    int32_t reserved = 0;
    return send_(buffer.data(), &reserved);
}

std::unique_ptr<VendorLibraryLink> LoadVendorLibrary(const std::string& programFolder) {
    const std::string name = VendorLibraryFileName();
    if (!programFolder.empty()) {
        const std::string local = JoinPath(programFolder, name);
        // A file in the program folder wins even if it then fails to load; the system's search
        // path is not tried after it.
        if (FileExists(local)) return std::make_unique<VendorLibraryLink>(local);
    }
    return std::make_unique<VendorLibraryLink>(name);
}

} // namespace plz
