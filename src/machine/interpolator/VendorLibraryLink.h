#pragma once
// The vendor's own interface library, loaded at run time: ZentrikCom.dll on
// Windows, a shared library of the same base name elsewhere.
#include <string>

#include "machine/interpolator/InterpolatorLink.h"

namespace plz {

// The library's file name on this system.
std::string VendorLibraryFileName();

class VendorLibraryLink : public InterpolatorLink {
public:
    // Loads the library at path (a bare file name searches the system's paths).
    explicit VendorLibraryLink(const std::string& path);
    ~VendorLibraryLink() override;
    VendorLibraryLink(const VendorLibraryLink&) = delete;
    VendorLibraryLink& operator=(const VendorLibraryLink&) = delete;

    // True when the library and its three functions were found.
    bool Loaded() const { return version_ && connected_ && send_; }
    const std::string& LoadError() const { return error_; }

    std::optional<int32_t> DllVersion() override;
    int32_t IsConnected() override;
    int32_t Send(CommandBuffer& buffer) override;

private:
    using VersionFn = int32_t (*)();
    using ConnectedFn = int32_t (*)();
    using SendFn = int32_t (*)(uint8_t* buffer, int32_t* reserved);

    void* handle_ = nullptr;
    VersionFn version_ = nullptr;
    ConnectedFn connected_ = nullptr;
    SendFn send_ = nullptr;
    std::string error_;
};

// Looks in the program folder first, then on the system's search path.
std::unique_ptr<VendorLibraryLink> LoadVendorLibrary(const std::string& programFolder);

} // namespace plz
