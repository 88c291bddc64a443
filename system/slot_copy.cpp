/*
 * Copies, swaps and deletes save slots, putting the slots back when a step of a copy or swap
 * fails. CopySaveSlot and SwapSaveSlots hand RunSteps a list that first makes backups, then
 * prepares renumbered pictures, and only then overwrites slot files; the number of steps done
 * tells the rollback which backups exist. Files are carried over by CopyFileRetry, which turns a
 * missing source into a missing destination, so absent pictures need no special case. Copies and
 * swaps share the work slot, so only one may run at a time.
 */
#include "system/slot_copy.h"

#include <iterator>
#include <vector>

#include "olib/file.h"
#include "platform/os/clock.h"
#include "platform/os/errors.h"
#include "platform/os/files.h"
#include "platform/os/text.h"
#include "system/save_slot_files.h"
#include "system/save_slot_table.h"
#include "system/save_thumbnails.h"

namespace quenlow::system {

namespace os = platform::os;

namespace {

// Waits fall between tries, so a file that stays locked costs 9 * 50 = 450 ms before the call
// gives up.
constexpr int kAttempts = 10;
constexpr uint32_t kRetryWaitMs = 50;
constexpr uint32_t kErrorLockViolation = 33;
constexpr uint32_t kErrorUserMappedFile = 1224;

bool IsLockError(uint32_t error) {
    return error == os::kErrorSharingViolation || error == kErrorLockViolation ||
           error == kErrorUserMappedFile;
}

bool IsManualSlot(int32_t slot) {
    return slot >= 0 && slot < kFirstAutoSlot;
}

// The whole file from disk (never an archive member); false with the error.
bool ReadDiskFile(const std::string& path, std::vector<uint8_t>& out, uint32_t& error) {
    os::File file;
    if (!file.Open(path, os::kGenericRead, os::kFileShareRead, os::kOpenExisting,
                   os::kFileFlagSequentialScan)) {
        error = file.LastError();
        return false;
    }
    uint64_t size = 0;
    if (!file.Size(size) || size > UINT32_MAX) {
        error = os::kErrorReadFault;
        return false;
    }
    out.resize(static_cast<size_t>(size));
    size_t done = 0;
    while (done < out.size()) {
        uint32_t read = 0;
        // Reading nothing before the expected size counts as a failure; otherwise a file shortened
        // meanwhile would keep the loop going for ever.
        if (!file.Read(out.data() + done, static_cast<uint32_t>(out.size() - done), &read) || read == 0) {
            error = file.LastError() != 0 ? file.LastError() : os::kErrorReadFault;
            return false;
        }
        done += read;
    }
    return true;
}

// Runs the steps in order until one fails (or the test hook fails it); returns how
// many succeeded.
template <size_t N>
size_t RunSteps(const std::function<bool()> (&steps)[N]) {
    size_t done = 0;
    for (const auto& step : steps) {
        // The count leaves out the step that failed, whether the hook stopped it or it ran and
        // gave up halfway.
        if ((slot_step_fault && slot_step_fault()) || !step()) break;
        ++done;
    }
    return done;
}

std::wstring Work(const wchar_t* extension) {
    return SlotFilePath(kWorkSlot, extension);
}

}  // namespace

int32_t DeleteFileRetry(const std::wstring& path) {
    if (path.empty()) return 3;
    const std::string native = os::Utf8FromWide(path);
    os::FindData info;
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        if (os::DeleteFileAt(native) || !os::GetFileInfo(native, info)) return 0;
        // Still there: a folder, or a file another program holds.
        if ((info.attributes & os::kFileAttributeDirectory) != 0)
            return static_cast<int32_t>(os::kErrorAccessDenied);
        if (attempt + 1 < kAttempts) os::SleepMilliseconds(kRetryWaitMs);
    }
    return static_cast<int32_t>(os::kErrorSharingViolation);
}

bool CopyFileRetry(const std::wstring& destination, const std::wstring& source) {
    if (destination.empty() || source.empty()) return false;
    const std::string from = os::Utf8FromWide(source);
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        std::vector<uint8_t> bytes;
        uint32_t error = 0;
        // The whole source is in memory before the destination is touched, so a read that fails
        // partway leaves the destination as it was. Only the read is repeated here.
        if (ReadDiskFile(from, bytes, error)) {
            // Through a flushed temporary beside the destination: a crash leaves it whole.
            return WriteBufferSafely(destination.c_str(), bytes.data(), static_cast<uint32_t>(bytes.size()),
                                     true) != 0;
        }
        if (error == os::kErrorFileNotFound || error == os::kErrorPathNotFound ||
            error == os::kErrorDirectory)
            return DeleteFileRetry(destination) == 0;
        if (!IsLockError(error)) return false;
        if (attempt + 1 < kAttempts) os::SleepMilliseconds(kRetryWaitMs);
    }
    return false;
}

bool CopySaveSlot(int32_t destination, int32_t source) {
    ScanSaveSlots(false);
    const SaveSlotRecord* from = SlotRecord(source);
    if (source < 0 || source >= kAutoSlotEnd || from == nullptr || !from->present ||
        !IsManualSlot(destination))
        return false;
    if (source == destination) return true;
    SaveSlotRecord& to = *SlotRecord(destination);
    const std::wstring dat = SlotFilePath(destination, L".dat"), bmp = SlotFilePath(destination, L".bmp");
    const std::wstring body_bak = Work(L".body.bak"), snap_bak = Work(L".snap.bak"),
                       snap_wrk = Work(L".snap.wrk");
    SaveSlotRecord kept = to;
    // Order matters. The two backups must stay the first steps, because the rollback below counts
    // them; the picture is renumbered in a work file, and the slot's own files change only in the
    // last two steps.
    const std::function<bool()> steps[] = {
        [&] { return CopyFileRetry(body_bak, dat); },
        [&] { return CopyFileRetry(snap_bak, bmp); },
        [&] {
            kept = to;
            return true;
        },
        [&] { return CopyFileRetry(snap_wrk, SlotFilePath(source, L".bmp")); },
        [&] { return RenumberThumbnail(snap_wrk, destination, source); },
        [&] { return CopyFileRetry(dat, SlotFilePath(source, L".dat")); },
        [&] { return CopyFileRetry(bmp, snap_wrk); },
    };
    const size_t steps_done = RunSteps(steps);
    const bool done = steps_done == std::size(steps);
    if (done) {
        // The whole record is taken over, so the copy shows the source's time, not the time of
        // copying.
        to = *from;
    } else {
        // Only a backup that was made is put back: restoring a missing one would
        // delete the slot's file.
        if (steps_done >= 1) CopyFileRetry(dat, body_bak);
        // When the second step fails, steps_done is 1: the save is put back and the picture, whose
        // backup may not exist, is left alone. A picture that was missing from the start has a
        // missing backup, and restoring that rightly deletes the new one.
        if (steps_done >= 2) CopyFileRetry(bmp, snap_bak);
        to = kept;
    }
    for (const std::wstring& path : {body_bak, snap_bak, snap_wrk}) DeleteFileRetry(path);
    return done;
}

bool SwapSaveSlots(int32_t b, int32_t a) {
    ScanSaveSlots(false);
    if (!IsManualSlot(a) || !IsManualSlot(b)) return false;
    SaveSlotRecord& record_a = *SlotRecord(a);
    SaveSlotRecord& record_b = *SlotRecord(b);
    // One save is enough: the empty side travels as missing files, so swapping with an empty slot
    // moves the save.
    if (!record_a.present && !record_b.present) return false;
    if (a == b) return true;
    const std::wstring a_dat = SlotFilePath(a, L".dat"), a_bmp = SlotFilePath(a, L".bmp");
    const std::wstring b_dat = SlotFilePath(b, L".dat"), b_bmp = SlotFilePath(b, L".bmp");
    const std::wstring a_body = Work(L".a.body.bak"), a_snap = Work(L".a.snap.bak"),
                       a_wrk = Work(L".a.snap.wrk");
    const std::wstring b_body = Work(L".b.body.bak"), b_snap = Work(L".b.snap.bak"),
                       b_wrk = Work(L".b.snap.wrk");
    SaveSlotRecord kept_a = record_a, kept_b = record_b;
    // The first four steps are the backups the rollback counts one by one: b save, a save, b
    // picture, a picture. Work pictures are copied from the snapshots and renumbered there, so the
    // snapshots keep the old numbers and fit their slots again if put back.
    const std::function<bool()> steps[] = {
        [&] { return CopyFileRetry(b_body, b_dat); },
        [&] { return CopyFileRetry(a_body, a_dat); },
        [&] { return CopyFileRetry(b_snap, b_bmp); },
        [&] { return CopyFileRetry(a_snap, a_bmp); },
        [&] {
            kept_a = record_a;
            kept_b = record_b;
            return true;
        },
        [&] { return CopyFileRetry(a_wrk, a_snap) && CopyFileRetry(b_wrk, b_snap); },
        [&] { return RenumberThumbnail(a_wrk, b, a) && RenumberThumbnail(b_wrk, a, b); },
        [&] { return CopyFileRetry(b_dat, a_body); },
        [&] { return CopyFileRetry(a_dat, b_body); },
        [&] { return CopyFileRetry(b_bmp, a_wrk); },
        [&] { return CopyFileRetry(a_bmp, b_wrk); },
    };
    const size_t steps_done = RunSteps(steps);
    const bool done = steps_done == std::size(steps);
    if (done) {
        // The kept copies are needed here: after this assignment record_b no longer holds its old
        // value.
        record_b = kept_a;
        record_a = kept_b;
    } else {
        if (steps_done >= 1) CopyFileRetry(b_dat, b_body);
        if (steps_done >= 2) CopyFileRetry(a_dat, a_body);
        if (steps_done >= 3) CopyFileRetry(b_bmp, b_snap);
        if (steps_done >= 4) CopyFileRetry(a_bmp, a_snap);
        record_a = kept_a;
        record_b = kept_b;
    }
    for (const std::wstring& path : {a_body, a_snap, b_body, b_snap, a_wrk, b_wrk}) DeleteFileRetry(path);
    return done;
}

void RemoveSlotWorkFiles() {
    // Must name each extension that the copy and the swap pass to Work; one left out would survive
    // a crash.
    for (const wchar_t* extension : {L".body.bak", L".snap.bak", L".snap.wrk", L".a.body.bak", L".a.snap.bak",
                                     L".b.body.bak", L".b.snap.bak", L".a.snap.wrk", L".b.snap.wrk"})
        DeleteFileRetry(Work(extension));
    // A replacement moved across file systems goes through "<file>.moving" first.
    const std::string folder = os::Utf8FromWide(SlotFilePath(0, L""));
    // Slot 0's path serves only for its folder part. The pattern takes in any file there that ends
    // in .moving, whatever its name; folders are left out.
    std::vector<os::FindData> moving;
    if (!folder.empty() &&
        os::FindFiles(folder.substr(0, os::FileNamePosition(folder)) + "*.moving", moving)) {
        for (const os::FindData& file : moving)
            if ((file.attributes & os::kFileAttributeDirectory) == 0)
                os::DeleteFileAt(folder.substr(0, os::FileNamePosition(folder)) + file.name);
    }
}

bool DeleteSaveSlot(int32_t slot) {
    if (!IsManualSlot(slot)) return false;
    // The save goes first: if it cannot be deleted, the picture and the record stay as they were.
    // A picture that cannot be deleted does not fail the call.
    if (DeleteFileRetry(SlotFilePath(slot, L".dat")) != 0) return false;
    DeleteFileRetry(SlotFilePath(slot, L".bmp"));
    SlotRecord(slot)->present = 0;
    return true;
}

}  // namespace quenlow::system
