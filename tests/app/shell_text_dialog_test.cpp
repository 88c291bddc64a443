// A script's text request and the text dialog in the game's window (offscreen), driven
// by SDL events as a person's mouse and keys arrive: answers, the clipboard, edit limits.
#include <cstdlib>

#include "app/main_window.h"
#include "app/ui_text.h"
#include "engine/script/text_input_request.h"
#include "platform/window/overlay/dialogs.h"
#include "tests/app/screen_page_alone.h"
#include "tests/app/shell_device_fixture.h"

namespace shell_device_test {

// Message 0x417 through the dialog's answer hook: OK hands the typed text back to
// the script in Shift-JIS, Cancel leaves the request unaccepted.
TEST_F(ShellDeviceTest, AScriptsTextRequestIsAnsweredOrCancelled) {
    namespace script = quenlow::script;
    struct case_t {
        int answer;
        const char* typed;
        bool accepted;
        const char* text;
    };
    const case_t cases[] = {{pw::kIdOk, "勇者ヨシヒコ", true, "勇者ヨシヒコ"},
                            {pw::kIdCancel, "typed", false, "もとの名前"}};
    for (const case_t& c : cases) {
        SCOPED_TRACE(c.typed);
        script::StartTextInputRequest(AnsiFromUtf8("名前を入力してください"), AnsiFromUtf8("もとの名前"));
        pw::SetDialogAnswerHook([&](pw::DialogRequest& r) {
            EXPECT_EQ(r.resource, 118);
            EXPECT_EQ(r.owner, g_main_window);
            EXPECT_EQ(r.text, "名前を入力してください");
            EXPECT_TRUE(r.edit);
            EXPECT_EQ(r.edit_text, "もとの名前");
            EXPECT_EQ(g_shell.dialogMode, 1);
            r.edit_text = c.typed;
            return c.answer;
        });
        ASSERT_TRUE(DispatchPosted(kMsgInputText));
        std::shared_ptr<script::INPUTTEXTINFO> request = script::TakePendingTextInput();
        ASSERT_TRUE(request);
        EXPECT_EQ(request->state, 3);
        EXPECT_EQ(request->accepted, c.accepted);
        EXPECT_EQ(request->text, AnsiFromUtf8(c.text));
        EXPECT_EQ(g_shell.dialogMode, 0);
    }
}

// The same dialog drawn in the game's window and answered with the keyboard, and
// with a click on its Cancel button.
TEST_F(ShellDeviceTest, TheTextDialogIsDrawnInTheWindowAndAnsweredByKeysOrMouse) {
    namespace script = quenlow::script;
    pw::SetDialogAnswerHook({});
    DialogsWait();

    script::StartTextInputRequest(AnsiFromUtf8("名前"), "");
    pw::SetOverlayFrameHook([](int frame) {
        if (frame == 3) PushText("hero");
        if (frame == 6) PushKey(SDL_SCANCODE_RETURN, true);
        if (frame == 300) PushKey(SDL_SCANCODE_ESCAPE, true);  // never waits for ever
    });
    ASSERT_TRUE(DispatchPosted(kMsgInputText));
    // Enter is let go once the dialog has gone, so the game hears it; a while later
    // the next dialog opens, and no held Enter repeats into it.
    PushKey(SDL_SCANCODE_RETURN, false);
    Drain();
    SDL_Delay(400);
    auto request = script::TakePendingTextInput();
    ASSERT_TRUE(request);
    EXPECT_TRUE(request->accepted);
    EXPECT_EQ(request->text, "hero");
    pw::Rect edit;
    ASSERT_TRUE(pw::OverlayItemRect("edit", &edit));
    // Centred on the window.
    EXPECT_LT(std::abs((edit.left + edit.right) / 2 - 640), 80);
    EXPECT_LT(std::abs((edit.top + edit.bottom) / 2 - 360), 80);

    script::StartTextInputRequest(AnsiFromUtf8("名前"), "old");
    pw::SetOverlayFrameHook([](int frame) {
        pw::Rect cancel;
        if (frame == 3 && pw::OverlayItemRect("button:2", &cancel)) Click(cancel);
        if (frame == 300) PushKey(SDL_SCANCODE_ESCAPE, true);
    });
    ASSERT_TRUE(DispatchPosted(kMsgInputText));
    request = script::TakePendingTextInput();
    ASSERT_TRUE(request);
    EXPECT_FALSE(request->accepted);
    EXPECT_EQ(request->text, "old");
    PushKey(SDL_SCANCODE_ESCAPE, false);
}

// Ctrl+C and Ctrl+X in the text dialog's field put its selected text on the desktop's
// clipboard (SDL's), which another program pastes from; the cut leaves the field empty.
TEST_F(ShellDeviceTest, CopyAndCutInTheTextDialogReachTheClipboard) {
    namespace script = quenlow::script;
    pw::SetDialogAnswerHook({});
    DialogsWait();
    const struct {
        const char* name;
        SDL_Scancode key;
        const char* left;  // what the field holds when Enter accepts it
    } cases[] = {{"勇者ヨシヒコ", SDL_SCANCODE_C, "勇者ヨシヒコ"}, {"cave bat", SDL_SCANCODE_X, ""}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SDL_SetClipboardText("before");
        script::StartTextInputRequest(AnsiFromUtf8("名前"), AnsiFromUtf8(c.name));
        const SDL_Scancode key = c.key;
        pw::SetOverlayFrameHook([key](int frame) {
            // Ctrl held over two presses: A selects the whole field, then the copy or cut.
            if (frame == 3) SDL_SetModState(KMOD_LCTRL);
            const SDL_Scancode press = frame == 3 ? SDL_SCANCODE_A : frame == 5 ? key : SDL_SCANCODE_UNKNOWN;
            if (press != SDL_SCANCODE_UNKNOWN) {
                PushKey(press, true, 0, KMOD_LCTRL);
                PushKey(press, false, 0, KMOD_LCTRL);
            }
            if (frame == 7) SDL_SetModState(KMOD_NONE);
            if (frame == 9) PushKey(SDL_SCANCODE_RETURN, true);
            if (frame == 300) PushKey(SDL_SCANCODE_ESCAPE, true);  // never waits for ever
        });
        ASSERT_TRUE(DispatchPosted(kMsgInputText));
        SDL_SetModState(KMOD_NONE);
        PushKey(SDL_SCANCODE_RETURN, false);
        Drain();
        const auto request = script::TakePendingTextInput();
        ASSERT_TRUE(request);
        EXPECT_TRUE(request->accepted);
        EXPECT_EQ(request->text, AnsiFromUtf8(c.left));
        char* clipboard = SDL_GetClipboardText();
        EXPECT_STREQ(clipboard, c.name);
        SDL_free(clipboard);
    }
}

// An edit with a limit takes that many characters and no more, whether they come one
// by one or in one piece (an input method's word); the text then goes back as typed. A
// text given longer than the limit stays as it was given, and takes nothing more.
TEST_F(ShellDeviceTest, AnEditWithALimitTakesNoMoreCharactersThanItsLimit) {
    pw::SetDialogAnswerHook({});
    DialogsWait();
    struct case_t {
        int32_t limit;
        const char* given;
        std::vector<const char*> typed;  // one text event a frame
        const char* kept;
    };
    const case_t cases[] = {
        {3, "", {"abcdef"}, "abc"},        {3, "", {"a", "b", "c", "d"}, "abc"},
        {2, "", {"勇者ヨシヒコ"}, "勇者"}, {4, "", {"ab", "勇者ヨシ"}, "ab勇者"},
        {3, "ab", {"cd"}, "abc"},          {3, "abcdef", {"g"}, "abcdef"},
        {0, "", {"abcdef"}, "abcdef"},
    };
    for (const case_t& c : cases) {
        SCOPED_TRACE(c.kept);
        pw::DialogRequest dialog;
        dialog.resource = 118;
        dialog.owner = g_main_window;
        dialog.caption = "limit";
        dialog.text = "名前";
        dialog.buttons = {{pw::kIdOk, "OK"}, {pw::kIdCancel, "キャンセル"}};
        dialog.default_result = pw::kIdOk;
        dialog.cancel_result = pw::kIdCancel;
        dialog.edit = true;
        dialog.edit_text = c.given;
        dialog.edit_limit = c.limit;
        const size_t pieces = c.typed.size();
        pw::SetOverlayFrameHook([&](int frame) {
            if (frame >= 3 && static_cast<size_t>(frame - 3) < pieces) PushText(c.typed[frame - 3]);
            if (static_cast<size_t>(frame) == 3 + pieces + 2) PushKey(SDL_SCANCODE_RETURN, true);
            if (frame == 300) PushKey(SDL_SCANCODE_ESCAPE, true);  // never waits for ever
        });
        EXPECT_EQ(pw::ShowEditDialog(dialog), pw::kIdOk);
        PushKey(SDL_SCANCODE_RETURN, false);
        Drain();
        EXPECT_EQ(dialog.edit_text, c.kept);
    }
    pw::SetOverlayFrameHook({});
}

// A page's edit with a limit takes that many characters and no more (the alpha of
// the message window takes three digits: a fourth is refused, not read as 1234); an
// edit that takes only some texts refuses the rest as they are typed.
TEST_F(ShellDeviceTest, APagesEditTakesNoMoreCharactersThanItsLimitAndNoneItRefuses) {
    DialogsWait();
    struct case_t {
        int32_t limit;
        std::vector<const char*> typed;  // one text event a frame
        const char* kept;
        bool digits_only = false;  // the edit takes only digits
    };
    // A refused character is taken back at once, so the next ones are typed as if it
    // had never come.
    const case_t cases[] = {{3, {"1", "2", "3", "4"}, "123"}, {3, {"12345"}, "123"},
                            {2, {"勇者ヨシ"}, "勇者"},        {0, {"12345"}, "12345"},
                            {3, {"1", "a", "2"}, "12", true}, {0, {"x", "7"}, "7", true}};
    for (const case_t& c : cases) {
        SCOPED_TRACE(c.kept);
        pw::DialogPage page(0, {});
        page.Add(7, pw::EditControl("##limited", c.limit));
        if (c.digits_only)
            page.find(7)->accepts = [](const std::string& t) {
                return t.find_first_not_of("0123456789") == std::string::npos;
            };
        int frames = 0, typed_at = -1;
        pw::SetOverlayFrameHook([&](int) {
            ++frames;
            pw::Rect r;
            if (typed_at < 0 && frames >= 3 && pw::OverlayItemRect("page:7", &r)) {
                Click(r);
                typed_at = frames + 2;
            } else if (typed_at >= 0 && frames >= typed_at &&
                       static_cast<size_t>(frames - typed_at) < c.typed.size()) {
                PushText(c.typed[static_cast<size_t>(frames - typed_at)]);
            } else if (typed_at >= 0 && static_cast<size_t>(frames - typed_at) == c.typed.size() + 2) {
                // Enter ends the edit (Escape there would take the typing back).
                PushKey(SDL_SCANCODE_RETURN, true);
                PushKey(SDL_SCANCODE_RETURN, false);
            } else if (typed_at >= 0 && static_cast<size_t>(frames - typed_at) == c.typed.size() + 4) {
                PushKey(SDL_SCANCODE_ESCAPE, true);
                PushKey(SDL_SCANCODE_ESCAPE, false);
            }
            if (frames == 300) PushKey(SDL_SCANCODE_ESCAPE, true);  // never waits for ever
        });
        pw::RunDialogPage(page, {}, g_main_window);
        Drain();
        EXPECT_EQ(page.Text(7), c.kept);
    }
    pw::SetOverlayFrameHook({});
}

}  // namespace shell_device_test
