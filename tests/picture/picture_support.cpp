// Test helpers for the picture units (see picture_support.h).
#include "picture_support.h"

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "pc/bios/video.h"

ScratchDir::ScratchDir() {
    std::string tmpl = (std::filesystem::temp_directory_path() / "pictest-XXXXXX").string();
    char* made = mkdtemp(tmpl.data());
    path_ = made ? std::filesystem::path(made) : std::filesystem::path(tmpl);
}

ScratchDir::~ScratchDir() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
}

std::string ScratchDir::write(const std::string& name, const std::string& text) const {
    auto p = path_ / name;
    std::ofstream out(p, std::ios::binary);
    out << text;
    return p.string();
}

std::string crlf(std::initializer_list<std::string> lines) {
    std::string s;
    for (const auto& l : lines) s += l + "\r\n";
    return s;
}

std::string screenRow(int row) {
    std::istringstream in(pc::video::textSnapshot());
    std::string line;
    for (int r = 0; r <= row && std::getline(in, line); ++r) {
    }
    return line;
}

std::vector<Snapshot> readSnapshots(const std::string& file) {
    std::vector<Snapshot> shots;
    std::ifstream in(file, std::ios::binary);
    std::string line;
    while (std::getline(in, line)) {
        if (line.rfind("--- screen", 0) == 0) {
            shots.push_back({line, {}});
        } else if (!shots.empty()) {
            shots.back().rows.push_back(line);
        }
    }
    for (auto& s : shots) s.rows.resize(25);
    return shots;
}
