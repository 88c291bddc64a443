/*
 * Builds the table of face presets once and answers which faces are installed. `FacePresets`
 * constructs the table on its first call; the constructor converts the UTF-8 names to Shift-JIS,
 * picks faces through `FirstInstalledFace`, and fills four records per preset with `MakePreset`.
 * Later calls return the same table, so a face installed afterwards does not change the choice.
 */
#include "graphics/font_faces.h"

#include "graphics/font_render.h"
#include "platform/os/text.h"
#include "platform/text/font.h"

namespace {

// Face names are written here in UTF-8 and kept in Shift-JIS like every text of the game.
std::string Sjis(const char* utf8) {
    std::string out;
    // If the conversion fails, the name is kept as its UTF-8 bytes.
    if (!platform::os::WideToMultiByte(platform::os::kCodePageShiftJis, platform::os::WideFromUtf8(utf8),
                                       out))
        return utf8;
    return out;
}

// `first` names the antialiased records 0 and 1, `second` the others: preset 1 may use the BIZ
// face for 0 and 1 but keeps plain Gothic for 2 and 3. The height stays 0.
FacePreset MakePreset(const std::string& first, const std::string& second, uint8_t charset, uint8_t pitch,
                      uint32_t flags) {
    FacePreset p{};
    const int32_t weights[4] = {400, 700, 400, 700};
    const uint8_t qualities[4] = {kQualityAntialiased, kQualityAntialiased, kQualityNonAntialiased,
                                  kQualityNonAntialiased};
    for (int i = 0; i < 4; ++i) {
        FontDesc& d = p.records[i];
        d.lf.lfWeight = weights[i];
        d.lf.lfQuality = qualities[i];
        d.lf.lfCharSet = charset;
        d.lf.lfPitchAndFamily = pitch;
        d.flags = flags;
        d.offsetRatio = 0;
        SetFaceName(d.lf, (i < 2 ? first : second).c_str());
    }
    return p;
}

struct Presets {
    FacePreset presets[kFacePresetCount];
    Presets() {
        const std::string gothic = Sjis("ＭＳ ゴシック");
        const std::string biz = FirstInstalledFace({Sjis("BIZ UDゴシック"), gothic});
        const std::string brush = FirstInstalledFace(
            {Sjis("UD デジタル 教科書体 NK-R"), Sjis("HGP行書体"), Sjis("游明朝"), Sjis("ＭＳ Ｐ明朝")});
        presets[0] = MakePreset("Arial", "Arial", kAnsiCharset, 0, 0);
        presets[1] = MakePreset(biz, gothic, kShiftJisCharset, 0, 0);
        presets[2] = MakePreset(gothic, gothic, kShiftJisCharset, 1, 0);
        presets[3] = MakePreset(Sjis("メイリオ"), Sjis("メイリオ"), kShiftJisCharset, 2, 3);
        presets[4] = MakePreset(brush, brush, kShiftJisCharset, 2, 3);
    }
};

}  // namespace

bool FaceInstalled(const std::string& name) {
    return platform::text::FamilyInstalled(FaceNameUtf8(name.c_str()));
}

std::string FirstInstalledFace(const std::vector<std::string>& names) {
    if (names.empty()) return {};
    // With four names, indexes 0 to 2 are tested and the fourth is returned untested. The empty
    // list has to be caught earlier, since `back()` needs an element.
    for (size_t i = 0; i + 1 < names.size(); ++i)
        if (FaceInstalled(names[i])) return names[i];
    return names.back();
}

const FacePreset* FacePresets() {
    static const Presets presets;
    return presets.presets;
}
