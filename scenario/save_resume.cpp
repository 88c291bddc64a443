/*
 * Keeps the single resume record: a save point empties it along with the page count and choice
 * history, and each later answer is packed into eight bytes that ReplayAnswer unpacks again.
 */
#include "scenario/save_resume.h"

#include <algorithm>

#include "scenario/choice_menu.h"
#include "scenario/layers/scene_state.h"

namespace quenlow::scenario {

save_resume_t& save_resume() {
    static save_resume_t state;
    return state;
}

void StartResumeRecord(bool labelled) {
    save_resume_t& resume = save_resume();
    resume.replay_list.clear();
    resume.step_count = 0;
    resume.unlabeled_save_point = !labelled;
    SceneState().pages_since_save_point = 0;
    ChoiceHistory().clear();
}

void RecordReplayAnswer(int32_t result, int32_t code) {
    replay_record_t record{};
    for (int32_t i = 0; i < 4; ++i) {
        record[static_cast<size_t>(i)] = static_cast<uint8_t>(static_cast<uint32_t>(result) >> (8 * i));
        record[static_cast<size_t>(4 + i)] = static_cast<uint8_t>(static_cast<uint32_t>(code) >> (8 * i));
    }
    save_resume().replay_list.push_back(record);
}

std::pair<int32_t, int32_t> ReplayAnswer(const replay_record_t& r) {
    auto word = [&](size_t at) {
        // The top byte is made unsigned before its shift, because 0x80 or more shifted by 24 does
        // not fit an int. A result of -1 is stored as four 0xFF bytes and comes back as -1.
        return static_cast<int32_t>(r[at] | r[at + 1] << 8 | r[at + 2] << 16 | uint32_t{r[at + 3]} << 24);
    };
    return {word(0), word(4)};
}

uint32_t ResumeStepCount() {
    return static_cast<uint32_t>(std::max(SceneState().pages_since_save_point, 0));
}

}  // namespace quenlow::scenario
