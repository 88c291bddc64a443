// A stand-in window manager that places windows itself, as a compositor's X server does.
#pragma once

#include <atomic>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

struct _XDisplay;

namespace x_input {

// A stand-in for a compositor that places windows itself and takes no move once a
// window is mapped (as the X servers of Wayland compositors do): it draws no frames,
// but maps each window as a frame put where the window stood would hold it (kFrame's
// width right and below), answers the request for the frame's extents, and takes
// sizes but no positions from a mapped window. Runs on a thread of its own, on a
// connection of its own; stopped when destroyed.
class PlacingManager {
public:
    static constexpr int kFrameLeft = 3, kFrameRight = 3, kFrameTop = 27, kFrameBottom = 3;
    // Where weston's puts a window moved or resized before it is mapped.
    static constexpr int kOwnCorner = 32;
    // How far up and left of where it stood weston's puts a window back from full screen.
    static constexpr int kBackFromFullScreenShift = 32;
    enum class kind_t {
        kTellsFrames,
        // As weston's for its X server: it tells no frame's extents, and takes a window's
        // place from where it was made: a window moved or resized before mapping gets its
        // size but stands at the manager's own corner (kOwnCorner, kOwnCorner). It takes
        // windows to full screen, and puts one back kBackFromFullScreenShift up and left of
        // where it stood.
        kPlacesWhereMade,
    };
    PlacingManager() = default;
    ~PlacingManager();
    PlacingManager(const PlacingManager&) = delete;
    PlacingManager& operator=(const PlacingManager&) = delete;
    // Takes the display's windows; false when it cannot connect or another manager runs.
    bool Start(const std::string& display, kind_t kind = kind_t::kTellsFrames);
    // Moves asked for by windows it had mapped (and refused): where to and from, as
    // places of the frame.
    struct move_t {
        int to_x, to_y, from_x, from_y;
    };
    std::vector<move_t> RefusedMoves() const;
    // Where it mapped windows of that size, their insides' top left corners, in order.
    struct mapped_t {
        int x, y, width, height;
    };
    std::vector<mapped_t> Mapped() const;
    // Moves the mapped window of that size so that its inside stands at (x, y), as a
    // person dragging its frame does; false when none is mapped or it was not moved in
    // time.
    bool MoveMapped(int width, int height, int x, int y);

private:
    struct move_request_t {
        int width, height, x, y;
        bool done = false, moved = false;
    };
    void Run(_XDisplay* display);
    kind_t kind_ = kind_t::kTellsFrames;
    std::optional<move_request_t> move_;
    std::thread thread_;
    std::atomic<bool> stop_{false};
    mutable std::mutex mutex_;
    std::vector<mapped_t> mapped_;
    std::vector<move_t> refused_moves_;
};

}  // namespace x_input
