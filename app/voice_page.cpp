// The page "ボイス" (dialog 131): each speaker's voice and the male and female casts
// on and off, each speaker's volume in a small pop-up, and whether advancing a
// message stops the voice. Speaker changes are stored at once under "voice" and in
// the speaker table the scene's voices read, so they apply to the next voice played.
#include <array>
#include <cstdio>

#include "app/settings.h"
#include "app/settings_pages.h"
#include "olib/file_ids.h"
#include "olib/registry_settings.h"
#include "olib/start_globals.h"
#include "scenario/message/speaker_voices.h"
#include "sound/direct_sound.h"
#include "sound/ds_sound.h"

namespace quenlow::app {

namespace voice_page_local {

namespace pw = platform::window;

// A row's index in kSpeakers is also its index in SpeakerVoiceTable and the row number that
// SpeakerSampleName and StoredSpeakerWord take, so the order here must match that table. The check
// box id doubles as the speaker's id in the calls to the scenario functions.
struct speaker_row_t {
    int check_box;
    bool female;
    const char* label;
    const char* value_name;
    const char* default_sample;  // "*": none; null: the heroine's own
};
constexpr std::array<speaker_row_t, 3> kSpeakers = {{{1191, false, " その他（男性）", "MENS", "*"},
                                                     {1061, true, " ヒロイン", "SELVIE", nullptr},
                                                     {1192, true, " その他（女性）", "LADIES", "*"}}};
// A speaker word holds the volume in its low 16 bits and the two off switches above them. 0x10050
// is volume 80 with the speaker off; 0x20050 is volume 80 with the whole cast off.
constexpr uint32_t kSpeakerOff = 0x10000, kCastOff = 0x20000;

// The volume buttons take the ids 1100 to 1102, one per row.
int ButtonOf(size_t row) {
    return 1100 + static_cast<int>(row);
}

uint32_t& RuntimeWord(size_t row) {
    return SpeakerVoiceTable[row].voiceWord;
}

// Saves the runtime word as it stands, so a caller changes the word first and stores it
// afterwards.
void StoreWord(size_t row) {
    WriteRegistryDword(RuntimeWord(row), "voice", kSpeakers[row].value_name);
    SpeakerVoiceTable[row].noStoredValue = 0;
}

// Shows the stored word, not the runtime one; a speaker with nothing stored appears as 100 % and
// on. The check box keeps showing the speaker's own switch while the cast is off, but is greyed.
// The volume button needs both the cast and the speaker on.
void RefreshSpeakerRow(pw::DialogPage& page, size_t row, bool female_on, bool male_on) {
    bool stored = false;
    const uint32_t word = StoredSpeakerWord(row, &stored);
    char text[32];
    std::snprintf(text, sizeof text, "%d %%", static_cast<int16_t>(word & 0xFFFF));
    page.find(ButtonOf(row))->label = text;
    const bool cast_on = kSpeakers[row].female ? female_on : male_on;
    const bool speaker_on = (word & kSpeakerOff) == 0;
    page.Enable(kSpeakers[row].check_box, cast_on);
    page.SetCheck(kSpeakers[row].check_box, speaker_on);
    page.Enable(ButtonOf(row), cast_on && speaker_on);
}

void RefreshAll(pw::DialogPage& page) {
    for (size_t row = 0; row < kSpeakers.size(); ++row)
        RefreshSpeakerRow(page, row, page.IsChecked(1308), page.IsChecked(1307));
}

void Layout(pw::DialogPage& page) {
    page.Add(1390, pw::GroupControl("キャラクター"));
    page.Add(1307, pw::CheckBoxControl("男性"));
    page.Add(1308, pw::CheckBoxControl("女性"));
    for (size_t row = 0; row < kSpeakers.size(); ++row) {
        page.Add(kSpeakers[row].check_box, pw::CheckBoxControl(kSpeakers[row].label));
        page.Add(ButtonOf(row), pw::ButtonControl(""));
    }
    page.Add(1391, pw::GroupControl(""));
    page.Add(1309, pw::CheckBoxControl("メッセージを進めるとき、音声を止める"));
    page.Add(1310, pw::ButtonControl("このページを初期設定に戻す"));
}

// Returns 1, meaning on, unless the read puts another number into value.
uint32_t StoredGroup(const char* name) {
    uint32_t value = 1;
    ReadStrictDword("voice", name, &value);
    return value;
}

void Init(pw::DialogPage& page) {
    page.SetCheck(1309, settings::VoiceSkip != 0);
    page.SetCheck(1307, StoredGroup("male") != 0);
    page.SetCheck(1308, StoredGroup("female") != 0);
    for (size_t row = 0; row < kSpeakers.size(); ++row) {
        const std::string label = kSpeakers[row].label;
        page.AttachHelpText(kSpeakers[row].check_box, label + "の音声をON/OFFします。");
        page.AttachHelpText(ButtonOf(row), label + "の音量を調整します。");
    }
    // RefreshAll takes the cast switches from the boxes 1307 and 1308, so these must be set before
    // it runs.
    RefreshAll(page);
    AttachHelpTexts(page,
                    {{1307, "男性陣全ての音声をON/OFFします。"},
                     {1308, "女性陣全ての音声をON/OFFします。"},
                     {1309,
                      "シナリオパートで次のメッセージへ進めるときに、\r\n再生中の音声を止め、次の音声を聞き"
                      "取りやすくします。"},
                     {1310, ""}});
}

// The sample that loops while the pop-up's slider is dragged (one for the process).
std::shared_ptr<DSSound> g_sample;

// Does nothing without a sample. The reset leaves g_sample null, which StartSample requires before
// it makes a new one.
void ReleaseSample() {
    if (g_sample) g_sample->Release();
    g_sample.reset();
}

// The voice level minus 10000 gives the attenuation, so a level of 10000 means 0, no attenuation.
// Below 100 the speaker's share is worked in as a factor: volume 50 passes 0.5 to
// AttenuationToVolume.
void SetSampleVolume(int32_t volume) {
    if (!g_sample) return;
    int32_t attenuation = settings::g_voice_level - 10000;
    if (volume < 100) attenuation = AttenuationToVolume(attenuation, volume / 100.0);
    g_sample->SetVolume(attenuation);
}

// Called for each tracking step of a drag; the test of g_sample lets a running loop go on instead
// of starting it again. A speaker without a sample name stays silent, and g_sample is set only
// once the buffer exists.
void StartSample(size_t row) {
    if (g_sample || !DirectSound::Exists()) return;
    std::string name = SpeakerSampleName(row);
    if (name.empty()) return;
    const char* path = GetDataPathA(g_data_file_table, 11, name.c_str());
    std::shared_ptr<DSSound> sound;
    if (path == nullptr ||
        DirectSound::CreateWaveBuffer(path, &sound, 0x80, 0, settings::VoicePower ? 2.0f : 1.0f) != 0 ||
        !sound)
        return;
    g_sample = sound;
    g_sample->Play(platform::sound::kPlayLooping);
}

// The volume pop-up (dialog 132); true on OK with the chosen volume.
bool AskSpeakerVolume(size_t row, int32_t* volume) {
    pw::DialogPage popup(132, {});
    popup.Add(1244, pw::SliderControl("##volume", 0, 100));
    popup.Add(1245, pw::EditControl("%", 3));
    popup.Add(1, pw::ButtonControl("OK"));
    bool ok = false;
    // The slider and the edit field work on this copy, so the caller's volume stays as it was
    // unless OK is pressed.
    int32_t chosen = *volume;
    pw::PageEvents events;
    events.init = [&](pw::DialogPage& p) {
        p.SetValue(1244, chosen);
        p.SetText(1245, std::to_string(chosen));
        const std::string help = std::string(kSpeakers[row].label) + "の音量を調整します。";
        p.AttachHelpText(1244, help);
        p.AttachHelpText(1245, help);
    };
    events.command = [&](pw::DialogPage& p, int id) {
        if (id == 1244) {
            chosen = p.Value(1244);
            SyncEditNumber(p, 1245, chosen);
            // Releasing the thumb ends the sample, dragging starts it or keeps it. Other slider
            // moves only set the volume, which has no effect while no sample exists.
            const int code = p.find(1244)->scroll_code;
            if (code == pw::kScrollThumbPosition) {
                ReleaseSample();
                return;
            }
            if (code == pw::kScrollThumbTrack) StartSample(row);
            SetSampleVolume(chosen);
        } else if (id == 1245) {
            uint32_t typed = 0;
            // Text that is no number counts as 0, and larger numbers are cut: 250 becomes 100. The
            // edit field is then brought in line with the value used.
            if (!ParseUnsigned(p.Text(1245), &typed)) typed = 0;
            chosen = static_cast<int32_t>(std::min<uint32_t>(typed, 100));
            p.SetValue(1244, chosen);
            SyncEditNumber(p, 1245, chosen);
        } else if (id == 1) {
            ok = true;
            p.RequestClose();
        }
    };
    pw::PageTabs caption;
    caption.caption = kSpeakers[row].label;
    pw::RunDialogPage(popup, events, nullptr, &caption);
    ReleaseSample();  // a drag the pop-up's closing cut short
    if (ok) *volume = chosen;
    return ok;
}

void Command(pw::DialogPage& page, int id) {
    if (id == 1307 || id == 1308) {
        // Both switches are passed on, whichever box was clicked; the rows below follow the
        // clicked one alone.
        WriteRegistryDwordIfChanged("voice", "male", page.IsChecked(1307) ? 1 : 0, 1);
        WriteRegistryDwordIfChanged("voice", "female", page.IsChecked(1308) ? 1 : 0, 1);
        const bool female = id == 1308;
        const bool cast_on = page.IsChecked(id);
        for (size_t row = 0; row < kSpeakers.size(); ++row) {
            if (kSpeakers[row].female != female) continue;
            uint32_t& word = RuntimeWord(row);
            // Only the cast bit changes, so the speaker's volume and own switch survive: 0x00064
            // becomes 0x20064 when the cast goes off and 0x00064 again when it comes back.
            word = cast_on ? word & ~kCastOff : word | kCastOff;
            // Speakers without a stored value get none from a cast switch.
            if (RegValueExists("voice", kSpeakers[row].value_name)) StoreWord(row);
        }
        RefreshAll(page);
        return;
    }
    for (size_t row = 0; row < kSpeakers.size(); ++row) {
        if (id == kSpeakers[row].check_box) {
            // The switch has to be applied before StoreWord, which writes what the runtime word
            // holds.
            scenario::ApplyVoiceSwitch(id, page.IsChecked(id));
            StoreWord(row);
            RefreshAll(page);
            return;
        }
        if (id == ButtonOf(row)) {
            bool stored = false;
            const uint32_t word = StoredSpeakerWord(row, &stored);
            // The low half is read as a signed 16-bit number and the off bits are dropped. The
            // speaker's switch is passed on separately below, so a new volume does not turn a
            // muted speaker on.
            int32_t volume = static_cast<int16_t>(word & 0xFFFF);
            if (!AskSpeakerVolume(row, &volume)) return;
            scenario::SetSpeakerVoice(kSpeakers[row].check_box, volume, (word & kSpeakerOff) == 0);
            StoreWord(row);
            RefreshAll(page);
            return;
        }
    }
    // The cast values are deleted, while a speaker's stored value is overwritten with its reset
    // word. The cast boxes are ticked before RefreshAll, which reads them to enable the rows.
    if (id == 1310 && AskResetPage()) {
        settings::VoiceSkip = 0;
        page.SetCheck(1309, false);
        DeleteRegistryValue(kRegCurrentUser, "main", "VoiceSkip");
        DeleteRegistryValue(kRegCurrentUser, "voice", "male");
        DeleteRegistryValue(kRegCurrentUser, "voice", "female");
        page.SetCheck(1307, true);
        page.SetCheck(1308, true);
        for (size_t row = 0; row < kSpeakers.size(); ++row) {
            scenario::SetSpeakerVoice(kSpeakers[row].check_box, 100, true);
            if (RegValueExists("voice", kSpeakers[row].value_name)) StoreWord(row);
        }
        RefreshAll(page);
    }
}

// This switch is saved only when the page goes away. A 1 is written in any case, a 0 only over an
// existing value, so a page left at the default, or just reset, adds no value.
void Destroy(pw::DialogPage& page) {
    settings::VoiceSkip = page.IsChecked(1309) ? 1 : 0;
    if (settings::VoiceSkip == 1 || RegValueExists("main", "VoiceSkip"))
        WriteRegistryDword(static_cast<uint32_t>(settings::VoiceSkip), "main", "VoiceSkip");
}

}  // namespace voice_page_local

// The name remembered for the speaker comes first, then the row's default: null gives Ma00024 and
// "*" gives an empty name, on which StartSample plays nothing. A row out of range also gives an
// empty name.
std::string SpeakerSampleName(size_t row) {
    namespace l = voice_page_local;
    if (row >= l::kSpeakers.size()) return {};
    std::string name = scenario::RememberedVoiceName(static_cast<int32_t>(row));
    if (!name.empty()) return name;
    const char* fallback = l::kSpeakers[row].default_sample;
    if (fallback == nullptr) return "Ma00024";
    return std::string(fallback) == "*" ? std::string() : std::string(fallback);
}

// The row is checked before kSpeakers is indexed. On a bad row or a failed read the result is 100,
// which means full volume with both off bits clear, and *stored is false; stored must not be null.
uint32_t StoredSpeakerWord(size_t row, bool* stored) {
    uint32_t word = 100;
    *stored = row < voice_page_local::kSpeakers.size() &&
              ReadStrictDword("voice", voice_page_local::kSpeakers[row].value_name, &word) != 0;
    return *stored ? word : 100;
}

sheet_page_t MakeVoicePage() {
    namespace l = voice_page_local;
    return BuildSheetPage(131, l::Layout, {l::Init, l::Command, {}, l::Destroy, {}});
}

}  // namespace quenlow::app
