// quenlow_datamake <source folder> <game folder>: builds the game's binary data from
// its readable sources. Every "<name>.csv" under the source's "tables" folder becomes
// the record file "data/<name>.dat", every "<name>.csv" under "records" the bare
// record array "data/<name>.dat" (the same source form, the records without the
// record file's head, for readers that take whole records one after another), every
// "<name>.json" under "documents" the tagged
// document "data/<name>.dat", and every "<path>.json" below "sprites" the sprite file
// "sprite/<path>.spr", and every "<name>.txt" under "texts" the document
// "doc/<name>.txt" (Shift-JIS, CR LF). A rejected source is named on stderr and the
// tool ends with status 1, leaving no half-written file behind.
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

#include "data/fld_writer.h"
#include "tools/datamake/document_source.h"
#include "tools/datamake/source_text.h"
#include "tools/datamake/sprite_source.h"
#include "tools/datamake/table_source.h"

namespace fs = std::filesystem;
using namespace quenlow;

namespace {

bool read_text(const fs::path& path, std::string& out) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::ostringstream text;
    text << in.rdbuf();
    out = text.str();
    return true;
}

// Written beside the target, then renamed over it.
bool write_file(const fs::path& path, const void* data, size_t size) {
    const fs::path temporary = path.string() + ".tmp";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        if (!out) return false;
        out.write(static_cast<const char*>(data), static_cast<std::streamsize>(size));
        if (!out) return false;
    }
    std::error_code ec;
    fs::rename(temporary, path, ec);
    return !ec;
}

bool fail(const fs::path& source, const std::string& what) {
    std::cerr << "quenlow_datamake: " << source.string() << ": " << what << "\n";
    return false;
}

bool build_sprite(const fs::path& source, const fs::path& target) {
    std::string text;
    if (!read_text(source, text)) return fail(source, "cannot read");
    const datamake::sprite_build_t sprite = datamake::build_sprite(text);
    if (!sprite.error.empty()) return fail(source, sprite.error);
    std::error_code ec;
    fs::create_directories(target.parent_path(), ec);
    if (ec || !write_file(target, sprite.bytes.data(), sprite.bytes.size()))
        return fail(target, "cannot write");
    return true;
}

bool build_text(const fs::path& source, const fs::path& target) {
    std::string text;
    if (!read_text(source, text)) return fail(source, "cannot read");
    const std::optional<std::string> game_text = datamake::to_game_document(text);
    if (!game_text) return fail(source, "a character has no Shift-JIS form");
    std::error_code ec;
    fs::create_directories(target.parent_path(), ec);
    if (ec || !write_file(target, game_text->data(), game_text->size())) return fail(target, "cannot write");
    return true;
}

bool build_one(const fs::path& source, const fs::path& out_dir, bool bare) {
    std::string text;
    if (!read_text(source, text)) return fail(source, "cannot read");
    const fs::path target = out_dir / (source.stem().string() + ".dat");
    if (source.extension() == ".csv") {
        const datamake::table_build_t table = datamake::build_table(text);
        if (!table.error.empty()) return fail(source, table.error);
        const std::string image = bare ? table.records : fld1_image(table.record_size, table.records);
        if (image.empty()) return fail(source, "no record image");
        if (!write_file(target, image.data(), image.size())) return fail(target, "cannot write");
        return true;
    }
    const datamake::document_build_t document = datamake::build_document(text);
    if (!document.error.empty()) return fail(source, document.error);
    if (!write_file(target, document.bytes.data(), document.bytes.size()))
        return fail(target, "cannot write");
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "usage: quenlow_datamake <source folder> <game folder>\n";
        return 2;
    }
    const fs::path source_dir = argv[1];
    const fs::path game_dir = argv[2];
    const fs::path out_dir = game_dir / "data";
    std::error_code ec;
    fs::create_directories(out_dir, ec);
    if (ec) {
        std::cerr << "quenlow_datamake: cannot make " << out_dir.string() << "\n";
        return 1;
    }
    bool ok = true;
    struct kind_t {
        const char* folder;
        const char* extension;
        bool bare;
    };
    const kind_t kinds[] = {
        {"tables", ".csv", false}, {"records", ".csv", true}, {"documents", ".json", false}};
    for (const kind_t& kind : kinds) {
        const fs::path dir = source_dir / kind.folder;
        if (!fs::is_directory(dir)) continue;
        for (const fs::directory_entry& entry : fs::directory_iterator(dir)) {
            if (entry.is_regular_file() && entry.path().extension() == kind.extension)
                ok = build_one(entry.path(), out_dir, kind.bare) && ok;
        }
    }
    const fs::path sprites = source_dir / "sprites";
    if (fs::is_directory(sprites)) {
        for (const fs::directory_entry& entry : fs::recursive_directory_iterator(sprites)) {
            if (!entry.is_regular_file() || entry.path().extension() != ".json") continue;
            fs::path relative = fs::relative(entry.path(), sprites);
            relative.replace_extension(".spr");
            ok = build_sprite(entry.path(), game_dir / "sprite" / relative) && ok;
        }
    }
    const fs::path texts = source_dir / "texts";
    if (fs::is_directory(texts)) {
        for (const fs::directory_entry& entry : fs::directory_iterator(texts)) {
            if (entry.is_regular_file() && entry.path().extension() == ".txt")
                ok = build_text(entry.path(), game_dir / "doc" / entry.path().filename()) && ok;
        }
    }
    return ok ? 0 : 1;
}
