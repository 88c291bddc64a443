/*
 * Turns elapsed seconds into a command's progress: construction adds the duration to the shared
 * total, and later Progress calls accumulate steps and bend the elapsed ratio by the ease.
 */
#include "engine/script/scene_command.h"

#include <cmath>

#include "graphics/shell_services.h"

namespace quenlow::script {

double g_scene_command_total = 0.0;

SceneCommand::SceneCommand(int32_t command_code, int32_t command_ease, double seconds, float first_value,
                           float second_value)
    : state(seconds > 0.0 ? 3 : 1),
      code(command_code),
      first(std::bit_cast<uint32_t>(first_value)),
      second(std::bit_cast<uint32_t>(second_value)),
      duration(std::fabs(seconds)),
      ease(command_ease) {
    Progress(-1.0);
    g_scene_command_total += duration;
}

float SceneCommand::Progress(double step) {
    if (duration == 0.0 || app::skip_mode != 0) return 1.0f;
    if (step < 0.0) {
        started = 0;
        elapsed = 0.0;
        return 0.0f;
    }
    elapsed += step;
    if (started == 0) {
        // The first step after a reset reports 0, although its time counts.
        started = 1;
        return 0.0f;
    }
    if (elapsed >= duration) return 1.0f;
    const double t = elapsed / duration;
    if (ease == 0) return static_cast<float>(t);
    // Halfway through, ease 1 gives e = 0.5 and a result of 1/3, while ease -1 gives e = 2 and
    // 2/3. Ease 0 would make e 1 and divide by zero, hence the return above.
    const double e = ease < 0 ? 1.0 - ease : 1.0 / (ease + 1.0);
    return static_cast<float>(1.0 - (e / ((e - 1.0) * t + 1.0) - 1.0) / (e - 1.0));
}

}  // namespace quenlow::script
