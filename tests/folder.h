// SPDX-License-Identifier: MIT
// A folder of a test's own, under /tmp, removed with everything in it.
#ifndef KIT_TESTS_FOLDER_H
#define KIT_TESTS_FOLDER_H

#include <string>

class Folder {
public:
    Folder();
    ~Folder();
    Folder(const Folder &) = delete;
    Folder &operator=(const Folder &) = delete;

    const std::string &path() const { return path_; }

    // Writes a file, and the folders on its way, at `name` in the folder.
    void Write(const std::string &name, const std::string &content) const;

private:
    std::string path_;
};

// The whole of a file.
std::string ReadFile(const std::string &path);

#endif
