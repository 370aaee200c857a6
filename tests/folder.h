// SPDX-License-Identifier: MIT
// A folder of a test's own, under /tmp, removed with everything in it.
#ifndef KIT_TESTS_FOLDER_H
#define KIT_TESTS_FOLDER_H

#include <string>
#include <vector>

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

// The files of `folder` (not of its subfolders) whose names end in one of
// `endings`, as paths, sorted; none where the folder cannot be read.
std::vector<std::string> FilesIn(const std::string &folder, const std::vector<std::string> &endings);

#endif
