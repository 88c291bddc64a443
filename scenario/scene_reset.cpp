/*
 * Empties the scene and turns the screen into thumbnails for waiting save slots.
 * UpdateSnapshotReadiness decides each frame whether the scene is still enough and sets
 * thumbnails_due. TakeSaveSnapshot later copies the back buffer and, if that mark is set, hands
 * the picture to the slots in pending_thumbnails. Both work on the save_resume() record, which
 * ResetSceneAfterTeardown empties so that no picture or waiting slot passes to another game. A
 * teardown calls ClearScene first and ResetSceneAfterTeardown after it.
 */
#include "scenario/scene_reset.h"

#include <algorithm>

#include "battle/system/battle_system.h"
#include "engine/process_body.h"
#include "graphics/d3d_app.h"
#include "graphics/d3d_texture.h"
#include "graphics/di_application.h"
#include "graphics/image_cache.h"
#include "graphics/input_state.h"
#include "graphics/shell_services.h"
#include "scenario/commands/scene_commands.h"
#include "scenario/layers/l2d_layer.h"
#include "scenario/layers/scene_draw.h"
#include "scenario/layers/scene_layer.h"
#include "scenario/layers/scene_screen.h"
#include "scenario/layers/scene_settings.h"
#include "scenario/layers/scene_state.h"
#include "scenario/live2d/live2d_runtime.h"
#include "scenario/live2d/live2d_target.h"
#include "scenario/message/message_page.h"
#include "scenario/save_resume.h"
#include "scenario/script_api/script_api.h"
#include "scenario/windows/face_picture.h"
#include "scenario/windows/message_window.h"
#include "scenario/windows/window_buttons.h"

namespace quenlow::scenario {

void ClearScene(bool all) {
    // The next clear uses the mark up even when `all` is false and the layers would have stayed
    // anyway. TeardownGame sets it to false beforehand, so that its own clear really removes the
    // layers.
    if (keep_layers_once)
        keep_layers_once = false;
    else if (all)
        RemoveLayers(nullptr);
    SetSystemFlag(18, 0);
    scene_state_t& s = SceneState();
    s.two_window_mode = 0;
    s.message_window_index = 0;
    ReleaseFacePictures();
    ResetMessageWindows();
    if (all) {
        Live2DClock() = {};
        ReleaseAllModels();
        FlushReleasedModels(true);
        ReleaseAllLive2DTextures();
        ResetOffscreenSize();
        ResetLive2DTargets();
        L2DReactions().clear();
    }
}

void ResetSceneAfterTeardown() {
    SceneBackgroundColour() = 0xFF000000u;
    ResetSystemFlags();
    // Has to follow ResetSystemFlags, which would wipe these three again.
    for (int32_t flag : {0, 1, 2}) SetSystemFlag(flag, 1);
    scene_state_t& s = SceneState();
    s.skip_requested = 0;
    s.skip_disabled = 0;
    s.input_locked = 0;
    s.page_wait = 0;
    s.links_active = 0;
    s.auto_mode = 0;
    s.auto_wait_ms = 0;
    // Only a wait in state 1 becomes -1; other states stay as they are, while the end time is
    // cleared in every case.
    if (s.timed_wait_state == 1) s.timed_wait_state = -1;
    s.timed_wait_until = 0.0;
    s.pages_since_save_point = 0;
    app::skip_mode = 0;
    Curtain() = {};
    // The wheel rests where the input device says a new turn starts.
    const DIApplicationState* in = DIApplication::current ? DIApplication::current->DeviceState() : nullptr;
    s.wheel_accumulator = in ? in->wheel_start : 0;
    ButtonBar().visibility = settings::msg_btn_auto_hide ? 0.0 : 1.0;
    // The scripts' text settings go back to the defaults.
    message_page_t& page = MessagePage();
    page.piece_delay_override = -1.0;
    // Read from a freshly built page, so the defaults are set in one place, the member
    // initialisers of message_page_t.
    page.line_chars = message_page_t{}.line_chars;
    page.text_point_x = message_page_t{}.text_point_x;
    page.text_point_y = message_page_t{}.text_point_y;
    ClearMessageText();
    // The next game's pictures are its own.
    ClearImageFileCache();
    FastForward() = {};
    save_resume().fast_forwarding = false;
    // The snapshot goes with the game (and before the device at program end).
    save_resume().snapshot.reset();
    save_resume().snapshot_flag = 0;
    save_resume().pending_thumbnails.clear();
    save_resume().snapshot_caption.clear();
    save_resume().thumbnails_due = false;
    save_label.clear();
    // Left on, the lock would keep thumbnails_due false all through the next game.
    snapshot_lock = false;
}

namespace scene_reset_local {

// One action is enough. A duration of 0 does not count, 3.0 does and 3.5 does not, so a long, slow
// movement does not hold the thumbnails back.
bool ProgramMoves(const action_program_t& program) {
    for (const LayerAction& a : program)
        if (a.duration > 0.0 && a.duration <= 3.0) return true;
    return false;
}

}  // namespace scene_reset_local

bool SceneMoving() {
    using namespace scene_reset_local;
    for (const std::shared_ptr<SceneLayer>& layer : SceneLayers()) {
        if (layer->removed || layer->thumbnail != 0) continue;
        if ((layer->plane && ProgramMoves(layer->plane->program)) ||
            (layer->sprite && ProgramMoves(layer->sprite->program)) ||
            (layer->model && ProgramMoves(layer->model->program)))
            return true;
    }
    // No battle gives false. A battle that is visible with run_state 1 gives false too; a hidden
    // one, or one in another run state, counts as moving.
    const auto& battle = battle::battle_process_object().body;
    return battle && !(battle->visible && battle->run_state == 1);
}

// Works the mark out afresh on each call, so it holds for the current frame only. With `hold`
// scene_moving is still brought up to date, but the mark is withdrawn and no snapshot is asked
// for. The request itself only notes that a picture is wanted.
void UpdateSnapshotReadiness(bool hold) {
    save_resume_t& resume = save_resume();
    resume.scene_moving = SceneMoving();
    if (hold) {
        resume.thumbnails_due = false;
        return;
    }
    resume.thumbnails_due = !resume.scene_moving && !SceneState().system_menu_open && !snapshot_lock;
    // Only waiting slots need a fresh picture; a page end asks for its own.
    if (resume.thumbnails_due && !resume.pending_thumbnails.empty() &&
        (ThumbnailHoldWasClear() || GetSystemFlag(11) == 0) && request_scene_snapshot)
        request_scene_snapshot();
}

void TakeSaveSnapshot() {
    save_resume_t& resume = save_resume();
    resume.snapshot_caption = save_label;
    TakeSnapshotImage();
    // The new snapshot stays in the record either way; slots that may not be written yet go on
    // waiting.
    if (!resume.thumbnails_due) return;
    resume.thumbnails_due = false;
    std::vector<int32_t> slots;
    // Emptying the list before the writes means a slot added meanwhile waits for the next
    // snapshot. Slots {3, 7} are written as 7, then 3.
    slots.swap(resume.pending_thumbnails);
    for (auto at = slots.rbegin(); at != slots.rend(); ++at)
        if (write_slot_thumbnail)
            write_slot_thumbnail(*at, resume.snapshot.get(), resume.snapshot_flag, resume.snapshot_caption);
}

void SnapshotSize(uint32_t& width, uint32_t& height) {
    width = GetSystemFlag(25) ? 32u : 256u;
    // Multiplying first matters in whole numbers: 256 * 720 / 1280 is 144, whereas 720 / 1280
    // alone would be 0.
    height = std::min(width, width * 720u / 1280u);
}

bool TakeSnapshotImage() {
    save_resume_t& resume = save_resume();
    // The old picture goes first, so after a failure at a later step the record holds none rather
    // than an outdated one.
    resume.snapshot.reset();
    d3d::Device* device = D3DDevice();
    if (!device) return false;
    uint32_t w = 0, h = 0;
    SnapshotSize(w, h);
    D3DTexture* t = nullptr;
    if (d3d::Failed(
            D3DTexture::New(w, h, d3d::kUsageRenderTarget, d3d::Format::A8R8G8B8, d3d::Pool::Default, &t)) ||
        !t || !t->plain()) {
        if (t) t->Release();
        return false;
    }
    // From here the reference is held by `target`, so the returns below need no Release of their
    // own.
    TextureRef target = TextureRef::Adopt(t);
    std::shared_ptr<d3d::Surface> back;
    if (d3d::Failed(device->GetBackBuffer(0, 0, &back)) || !back) return false;
    const scene_screen_t& s = scene_screen;
    // A negative left or top is cut to 0, since the copy's source must lie inside the back buffer:
    // a left of -40 becomes 0.
    const d3d::Rect area{std::max(s.left, 0), std::max(s.top, 0), s.right, s.bottom};
    const d3d::Rect dest{0, 0, static_cast<int32_t>(w), static_cast<int32_t>(h)};
    // Point filtering picks pixels without blending: from a 1280 × 720 area to 256 × 144 it takes
    // one pixel in five each way.
    if (d3d::Failed(device->StretchRect(back.get(), &area, target->plain()->GetSurfaceLevel(0).get(), &dest,
                                        d3d::filter::kPoint)))
        return false;
    resume.snapshot = std::move(target);
    // Kept beside the picture because system flag 25 may change before the slots are written; 1
    // marks the small size.
    resume.snapshot_flag = GetSystemFlag(25) ? 1u : 0u;
    return true;
}

}  // namespace quenlow::scenario
