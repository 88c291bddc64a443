// The page "サウンド" (dialog 126): master, music, sound-effect, voice and back-voice
// volumes with their mutes, and the voice boost. A moving slider re-levels what is
// already playing of its kind at once; a sample loops while the sound or voice slider
// is dragged.
#include <array>
#include <functional>
#include <memory>

#include "app/settings.h"
#include "app/settings_pages.h"
#include "app/sound_link.h"
#include "olib/file_ids.h"
#include "olib/registry_settings.h"
#include "platform/os/files.h"
#include "sound/direct_sound.h"
#include "sound/ds_sound.h"
#include "sound/music_window.h"
#include "sound/volume_settings.h"

namespace quenlow::app {

namespace volume_page_local {

namespace pw = platform::window;
namespace st = settings;

// The codes a row sends to its callback. kDisabled and kLevel are questions whose return value
// counts; the callbacks return 0 for the others.
enum notify_t { kBound = 0, kVolumeChanged = 1, kMuteChanged = 2, kRestore = 3, kDisabled = 4, kLevel = 5 };

// One row of the page.
struct volume_row_t {
    // The first four are control ids. volume and muted point at the settings themselves, so a
    // change made through a row is in the settings at once, before its callback runs.
    int slider, edit, mute, label;
    int32_t* volume;
    int32_t* muted;
    std::function<int32_t(notify_t)> callback;
    int32_t preview_kind = 0;  // 1 sound effects, 2 voices, 0 none
    const char* preview_file = "";
    std::shared_ptr<DSSound> preview;
    // Null while no page is open. The Sync methods dereference it, so a row must be bound before
    // they are called.
    pw::DialogPage* page = nullptr;

    volume_row_t(int slider_id, int edit_id, int mute_id, int label_id, int32_t* volume_value,
                 int32_t* mute_value, std::function<int32_t(notify_t)> row_callback, int32_t kind = 0,
                 const char* file = "")
        : slider(slider_id),
          edit(edit_id),
          mute(mute_id),
          label(label_id),
          volume(volume_value),
          muted(mute_value),
          callback(std::move(row_callback)),
          preview_kind(kind),
          preview_file(file) {}

    // Sets each existing sound of the row's kind to the row's current level, scaled by the sound's
    // own percent. A level of 8000 and 50 percent give 4000 - 10000 = -6000. Sounds already at
    // that volume are left alone.
    void UpdatePreview() {
        if (preview_kind == 0) return;
        const int32_t level = callback(kLevel);
        for (const std::shared_ptr<DSSound>& sound : DirectSound::Sounds()) {
            if (!sound || sound->kind != preview_kind) continue;
            const int32_t attenuation = level * sound->percent / 100 - 10000;
            if (attenuation != sound->volume()) sound->SetVolume(attenuation);
        }
    }
    // Runs on each tracking step of a drag, but starts a sample only if none is looping.
    // UpdatePreview follows even when no sample could be started, so sounds already playing still
    // follow the slider.
    void BeginPreview() {
        if (preview_kind == 0) return;
        if (!preview && DirectSound::Exists() && preview_file[0] != '\0') {
            const char* path = GetDataPathA(g_data_file_table, preview_kind == 2 ? 11 : 9, preview_file);
            std::shared_ptr<DSSound> sound;
            if (path && DirectSound::CreateWaveBuffer(path, &sound, 0x80, 0, 1.0f) == 0 && sound) {
                if (preview) preview->Release();
                preview = sound;
                preview->Play(platform::sound::kPlayLooping);
                // UpdatePreview skips sounds of another kind, so the sample needs its kind before
                // that call. With percent 100 it plays at the row's full level.
                preview->kind = preview_kind;
                preview->percent = 100;
            }
        }
        UpdatePreview();
    }
    // Also called without a sample, from Reset and Destroy. It does not touch page.
    void EndPreview() {
        if (preview) {
            preview->Release();
            preview.reset();
        }
        UpdatePreview();
    }
    // Copies the setting into the slider and the edit field. It belongs after the kVolumeChanged
    // callback, because UpdatePreview reads the level derived there.
    void SyncValue() {
        page->SetValue(slider, *volume);
        SyncEditNumber(*page, edit, *volume);
        UpdatePreview();
    }
    void SyncMute() {
        page->SetCheck(mute, *muted != 0);
        // The row is disabled by its own mute or by the master mute. The mute box is not in the
        // list below, so it stays usable and the mute can be undone.
        const bool disabled = callback(kDisabled) != 0;
        for (int id : {slider, edit, label}) page->Enable(id, !disabled);
        UpdatePreview();
    }
    // page is set first because both Sync calls use it. The rows outlive the page, so this runs
    // again at each opening.
    void Bind(pw::DialogPage& p) {
        page = &p;
        p.SetRange(slider, 0, 100);
        SyncValue();
        SyncMute();
        callback(kBound);
    }
    // Returns true when the id is this row's slider, which ends the search in Command. The new
    // value is applied before the scroll code is looked at, so the end of a drag keeps its last
    // position.
    bool OnScroll(int id) {
        if (id != slider) return false;
        const int32_t v = std::clamp(page->Value(slider), 0, 100);
        if (v != *volume) {
            *volume = v;
            callback(kVolumeChanged);
            SyncValue();
        }
        const int code = page->find(slider)->scroll_code;
        if (code == pw::kScrollThumbPosition) EndPreview();
        if (code == pw::kScrollThumbTrack) BeginPreview();
        return true;
    }
    bool OnCommand(int id) {
        if (id == edit) {
            uint32_t typed = 0;
            // Text that is no number is replaced by the current volume. A number above 100 is cut,
            // 250 to 100, and SyncValue rewrites the field even if the volume did not change.
            if (!ParseUnsigned(page->Text(edit), &typed)) {
                SyncValue();
                return true;
            }
            const int32_t v = static_cast<int32_t>(std::min<uint32_t>(typed, 100));
            if (v != *volume) {
                *volume = v;
                callback(kVolumeChanged);
            }
            SyncValue();
            return true;
        }
        if (id == mute) {
            const int32_t box = page->IsChecked(mute) ? 1 : 0;
            if (box != *muted) {
                *muted = box;
                // The levels are derived again before the controls are synced, since SyncMute
                // re-levels the playing sounds from them.
                callback(kVolumeChanged);
                callback(kMuteChanged);
                SyncMute();
            }
            return true;
        }
        return false;
    }
    // Needs a bound page. kRestore writes the default settings, kVolumeChanged derives the levels
    // from them, and only then are the controls and playing sounds brought in line.
    void Reset() {
        EndPreview();
        callback(kRestore);
        callback(kVolumeChanged);
        callback(kMuteChanged);
        SyncValue();
        SyncMute();
    }
};

// The levels follow the settings; the sound layer plays new sounds by them.
void Relevel() {
    st::ClampVolumesAndDeriveLevels();
    ApplyVolumeSettings();
}

std::array<volume_row_t, 5>& Rows();

int32_t MasterCallback(notify_t code) {
    std::array<volume_row_t, 5>& rows = Rows();
    switch (code) {
        case kVolumeChanged:
            Relevel();
            // Starts at 1 because row 0 is the master row itself, and calling it here would
            // recurse without end. Passing the change on is what sends the music window its new
            // level.
            for (size_t i = 1; i < rows.size(); ++i) rows[i].callback(kVolumeChanged);
            return 0;
        case kMuteChanged:
            // The master mute greys the other rows as well. During Init some rows may not be bound
            // yet, so those without a page are skipped.
            for (size_t i = 1; i < rows.size(); ++i)
                if (rows[i].page) rows[i].SyncMute();
            return 0;
        case kRestore:
            st::MasterVolume = 100;
            st::MasterMute = 0;
            return 0;
        case kDisabled:
            return st::MasterMute;
        default:
            return 0;
    }
}

int32_t MusicCallback(notify_t code) {
    switch (code) {
        case kVolumeChanged:
            Relevel();
            // Music is re-levelled by a message to its window, not through UpdatePreview, which
            // returns at once for a row of kind 0.
            if (MusicWindowExists())
                SendMusicMessage(kMusicVolumeMessage, static_cast<uintptr_t>(st::g_music_level), 0);
            return 0;
        case kRestore:
            st::MusicVolume = 35;
            st::MusicMute = 0;
            return 0;
        case kDisabled:
            return st::MasterMute || st::MusicMute;
        case kLevel:
            return st::g_music_level;
        default:
            return 0;
    }
}

// The sound, voice and back-voice rows differ only in their values.
std::function<int32_t(notify_t)> LogRowCallback(int32_t* volume, int32_t* muted, int32_t restore_volume,
                                                const int32_t* level) {
    // The pointers are captured by value and read at each call, so kLevel returns the level as
    // last derived. What they point at must live as long as the rows.
    return [=](notify_t code) -> int32_t {
        switch (code) {
            case kVolumeChanged:
                Relevel();
                return 0;
            case kRestore:
                *volume = restore_volume;
                *muted = 0;
                return 0;
            case kDisabled:
                return st::MasterMute || *muted;
            case kLevel:
                return *level;
            default:
                return 0;
        }
    };
}

// Built once; each opening binds them to the new page.
std::array<volume_row_t, 5>& Rows() {
    // MasterCallback calls Rows() itself, so no callback may run while this array is being built.
    // Row 0 must stay the master row, as MasterCallback counts on it.
    static std::array<volume_row_t, 5> rows = {
        volume_row_t(1232, 1233, 1231, 1234, &st::MasterVolume, &st::MasterMute, MasterCallback),
        volume_row_t(1236, 1237, 1235, 1238, &st::MusicVolume, &st::MusicMute, MusicCallback),
        volume_row_t(1240, 1241, 1239, 1242, &st::SoundVolume, &st::SoundMute,
                     LogRowCallback(&st::SoundVolume, &st::SoundMute, 95, &st::g_sound_level), 1, "se076"),
        volume_row_t(1244, 1245, 1243, 1246, &st::VoiceVolume, &st::VoiceMute,
                     LogRowCallback(&st::VoiceVolume, &st::VoiceMute, 100, &st::g_voice_level), 2, "Ma00024"),
        volume_row_t(1252, 1254, 1250, 1256, &st::BackVolume, &st::BackMute,
                     LogRowCallback(&st::BackVolume, &st::BackMute, 100, &st::g_back_voice_level), 2, ""),
    };
    return rows;
}

// One list serves both the reset, which deletes these values, and Destroy, which writes the
// changed ones. A setting missing here would be neither saved nor reset.
constexpr const char* kStoredNames[] = {"MasterVolume", "SoundVolume", "MusicVolume", "VoiceVolume",
                                        "BackVolume",   "MasterMute",  "SoundMute",   "MusicMute",
                                        "VoiceMute",    "BackMute",    "VoicePower"};

// The file is looked up on the first call and the answer is kept until the program ends.
bool BackVoiceArchivePresent() {
    static const bool present = [] {
        const char* path = GetDataPathA(g_data_file_table, 0, "backvoice.pak");
        platform::os::FindData data;
        return path != nullptr && platform::os::GetFileInfo(path, data);
    }();
    return present;
}

void Layout(pw::DialogPage& page) {
    // These ids repeat the ones in Rows(); the two must agree, or a row would act on controls the
    // page does not have.
    const struct {
        int group;
        const char* title;
        int slider, edit, mute, label;
    } rows[] = {{1380, "全体", 1232, 1233, 1231, 1234},
                {1385, "音楽", 1236, 1237, 1235, 1238},
                {1384, "効果音", 1240, 1241, 1239, 1242},
                {1383, "音声", 1244, 1245, 1243, 1246},
                {1382, "バックボイス", 1252, 1254, 1250, 1256}};
    for (const auto& r : rows) {
        page.Add(r.group, pw::GroupControl(r.title));
        page.Add(r.slider, pw::SliderControl("##" + std::to_string(r.slider), 0, 100));
        page.Add(r.edit, pw::SameLine(pw::EditControl("##" + std::to_string(r.edit), 5)));
        page.Add(r.label, pw::SameLine(pw::LabelControl("％")));
        page.Add(r.mute, pw::SameLine(pw::CheckBoxControl("ミュート")));
    }
    page.Add(1386, pw::GroupControl(""));
    page.Add(1247, pw::CheckBoxControl("音声を大きくする"));
    page.Add(1248, pw::ButtonControl("このページを初期設定に戻す"));
}

void Init(pw::DialogPage& page) {
    std::array<volume_row_t, 5>& rows = Rows();
    // The voice and back-voice rows share kind 2, and binding re-levels the sounds of that kind.
    // Going from the last row down sets the voice row's level after the back-voice row's.
    for (size_t i = rows.size(); i-- > 0;) rows[i].Bind(page);
    page.SetCheck(1247, st::VoicePower != 0);
    if (!BackVoiceArchivePresent()) {
        // The back-voice row goes; the others spread over its room.
        for (int id : {1382, 1250, 1252, 1254, 1256}) page.Hide(id);
        for (int group : {1385, 1384, 1383}) page.find(group)->space_before = 16.0f;
        page.find(1386)->space_before = 8.0f;
    }
    AttachHelpTexts(page, {{1232, "全体の音量を調整します。"},
                           {1233, "全体の音量を調整します。"},
                           {1236, "音楽の音量を調整します。"},
                           {1237, "音楽の音量を調整します。"},
                           {1240, "効果音の音量を調整します。"},
                           {1241, "効果音の音量を調整します。"},
                           {1244, "音声の音量を調整します。"},
                           {1245, "音声の音量を調整します。"},
                           {1252, "バックボイスの音量を調整します。"},
                           {1254, "バックボイスの音量を調整します。"},
                           {1231, "音を鳴らさないようにします。"},
                           {1235, "音楽を鳴らさないようにします。"},
                           {1239, "効果音を鳴らさないようにします。"},
                           {1243, "音声を鳴らさないようにします。"},
                           {1250, "バックボイスを鳴らさないようにします。"},
                           {1247, "音声の音量を増幅します。"},
                           {1248, ""}});
}

void Command(pw::DialogPage& page, int id) {
    std::array<volume_row_t, 5>& rows = Rows();
    // The first row that knows the id handles it; only the boost box and the reset button are left
    // for the code below.
    for (volume_row_t& row : rows)
        if (row.OnScroll(id) || row.OnCommand(id)) return;
    if (id == 1247) {
        st::VoicePower = page.IsChecked(1247) ? 1 : 0;
        Relevel();
        // Plays one voice so that the new boost can be heard: factor 2 with it, factor 1 without.
        // The level minus 10000 is again the attenuation.
        if (const char* path = GetDataPathA(g_data_file_table, 11, "Ma00024"))
            PlayOneShotSound(st::g_voice_level - 10000, path, 0x80, st::VoicePower ? 2.0f : 1.0f);
    } else if (id == 1248 && AskResetPage()) {
        // The page has no control for this setting, but its reset covers it too.
        st::MusicDevice = 1;
        for (volume_row_t& row : rows) row.Reset();
        st::VoicePower = 0;
        Relevel();
        page.SetCheck(1247, false);
        DeleteRegistryValue(kRegCurrentUser, "main", "MusicDevice");
        for (const char* name : kStoredNames) DeleteRegistryValue(kRegCurrentUser, "main", name);
    }
}

void Destroy(pw::DialogPage&) {
    std::array<volume_row_t, 5>& rows = Rows();
    for (size_t i = rows.size(); i-- > 0;) {
        // A drag may still be looping its sample when the page closes. The page pointer is cleared
        // because the rows stay in memory after the page is gone.
        rows[i].EndPreview();
        rows[i].page = nullptr;
    }
    for (const char* name : kStoredNames) st::WriteSettingIfChanged(name);
}

}  // namespace volume_page_local

sheet_page_t MakeVolumePage() {
    namespace l = volume_page_local;
    return BuildSheetPage(126, l::Layout, {l::Init, l::Command, {}, l::Destroy, {}});
}

}  // namespace quenlow::app
