// SPDX-License-Identifier: MIT
#include "folder.h"

#include <dirent.h>
#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace fs = std::filesystem;

// Ties a scratch directory to an object's lifetime: made on construction, filled by Write, deleted
// on destruction. The two free functions share no state with it. Failing to create, write or open
// a file throws, but a folder that cannot be opened lists as empty.
Folder::Folder() {
    char name[] = "/tmp/kit-test-folder-XXXXXX";
    // mkdtemp replaces the X's in place, so the name is a writable array, copied only afterwards.
    if (mkdtemp(name) == nullptr)
        throw std::runtime_error("mkdtemp failed");
    path_ = name;
}

Folder::~Folder() {
    std::error_code ignored;
    // The error_code overload reports failure without throwing, which would end the program from a
    // destructor.
    fs::remove_all(path_, ignored);
}

void Folder::Write(const std::string &name, const std::string &content) const {
    const fs::path file = fs::path(path_) / name;
    fs::create_directories(file.parent_path());
    std::ofstream out(file, std::ios::binary);
    out << content;
    // Flushed here because the stream's destructor would swallow a late write error; a failed open
    // shows here too.
    if (!out.flush())
        throw std::runtime_error("cannot write " + file.string());
}

std::string ReadFile(const std::string &path) {
    std::ifstream file(path, std::ios::binary);
    if (!file)
        throw std::runtime_error("cannot read " + path);
    return std::string(std::istreambuf_iterator<char>(file), {});
}

std::vector<std::string> FilesIn(const std::string &folder, const std::vector<std::string> &endings) {
    std::vector<std::string> files;
    DIR *dir = opendir(folder.c_str());
    if (dir == nullptr)
        return files;
    while (const dirent *entry = readdir(dir)) {
        const std::string name = entry->d_name;
        // The name must be longer than the ending: "a.h" matches ".h" from index 1, a file named
        // just ".h" does not.
        for (const std::string &ending : endings)
            if (name.size() > ending.size() && name.compare(name.size() - ending.size(), ending.size(), ending) == 0)
                files.push_back(folder + "/" + name);
    }
    closedir(dir);
    // readdir promises no order.
    std::sort(files.begin(), files.end());
    return files;
}
