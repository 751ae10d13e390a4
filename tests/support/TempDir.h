#pragma once

#include <string>

namespace TestSupport {

// A fresh folder under the system's temporary folder, removed with all it
// holds when the object goes away.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::string& Path() const { return path; }
    // Path + "/" + relative.
    std::string File(const std::string& relative) const;

    // Writes bytes to Path()/relative, creating folders on the way.
    void Write(const std::string& relative, const std::string& bytes) const;
    // The whole content of Path()/relative ("" when missing).
    std::string Read(const std::string& relative) const;
    bool Exists(const std::string& relative) const;

private:
    std::string path;
};

}  // namespace TestSupport
