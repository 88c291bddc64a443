// The title service over the title process, its state and its extras.
#include "system/title/title_link.h"

#include "scenario/script_api/title_services.h"
#include "scenario/system_script.h"
#include "system/title/title_extras.h"
#include "system/title/title_process.h"
#include "system/title/title_state.h"

namespace quenlow::system::title {

namespace title_link_local {

// Connects the scene player's script functions to the title by forwarding each service call to the
// title process, the title state or the extras functions. It holds no data of its own: calls that
// use g_title_state directly test it first, so they give false, zero or no action while there is
// no state. InstallTitle registers the single instance and also hooks the system scripts' flag
// setter to SetMeFlag.
class title_service_t final : public scenario::title_services_i {
public:
    bool has_title_data() override { return g_title_state != nullptr; }
    void init_title_state() override { InitTitleState(); }
    bool load_balloon(const std::string& name) override { return LoadTitleBalloonData(name); }
    bool title_running() override { return TitleProcess() != nullptr; }
    void start_title() override { ExecTitle(); }
    void end_title() override { ExitTitle(); }
    void release_title() override { ReleaseTitle(); }
    void draw_title_once() override { DrawTitle(); }
    void reset_mouse() override { ResetTitleMouse(); }
    void activate_mouse() override { ActivateTitleMouse(); }
    size_t item_count() override { return g_title_state ? g_title_state->items.size() : 0; }
    bool add_item(const std::string& layout, const std::string& tracks) override {
        return g_title_state && g_title_state->AddItem(layout, tracks);
    }
    void remove_first_items(size_t count) override { RemoveFirstTitleItems(count); }
    void rebuild_items() override {
        if (g_title_state) g_title_state->BuildCursorLinks();
    }
    void remove_balloon() override { ReleaseTitleBalloon(); }
    void step_title_page(int32_t step) override { StepTitlePage(step); }

    // Any nonzero flag asks for the file to be written; whether the name was found is not passed
    // on.
    void set_me_flag(const std::string& name, int32_t flag) override { SetMeFlag(name, flag != 0); }
    bool find_flag(const std::string& name) override { return FindFlag(name); }
    bool set_full_comp_flag(bool save) override { return SetFullCompFlag(save); }
    bool unscramble_flags(uint32_t mode, uint32_t seed, std::string& body) override {
        // Works in place on the list without the eight header bytes. The code comes from the title
        // tables, so it must be set there before this call and match the one used for writing.
        return ScrambleTitleFlags(mode, seed, scenario::TitleTables().scramble_code,
                                  reinterpret_cast<uint8_t*>(body.data()), body.size());
    }
    bool save_title_flags() override { return SaveTitleFlags(); }
    void open_extras_menu(int32_t item, const std::vector<std::string>& captions) override {
        OpenExtrasMenu(item, captions);
    }
};

}  // namespace title_link_local

void InstallTitle() {
    // Static, because its address is handed out and has to stay valid after this function returns.
    static title_link_local::title_service_t service;
    scenario::InstallTitleServices(&service);
    scenario::SystemScriptServices().set_me_flag = [](const char* name, int32_t flag) {
        // A std::string must not be built from null, so null becomes an empty name, which
        // SetMeFlag rejects with false.
        SetMeFlag(name ? name : "", flag != 0);
    };
}

}  // namespace quenlow::system::title
