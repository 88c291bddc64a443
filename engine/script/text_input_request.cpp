#include "engine/script/text_input_request.h"

#include <map>

namespace quenlow::script {

namespace {

struct requests_t {
    std::shared_ptr<INPUTTEXTINFO> pending;
    // Posted and not yet taken by the window: the message holds only the id.
    std::map<uint32_t, std::shared_ptr<INPUTTEXTINFO>> posted;
    uint32_t last_id = 0;
};

requests_t& Requests() {
    static requests_t requests;
    return requests;
}

}  // namespace

uint32_t StartTextInputRequest(const std::string& prompt, const std::string& text) {
    requests_t& r = Requests();
    if (r.pending && r.pending->state == 0) r.pending->state = 4;
    auto request = std::make_shared<INPUTTEXTINFO>();
    request->prompt = prompt;
    request->text = text;
    if (++r.last_id == 0) ++r.last_id;
    const uint32_t id = r.last_id;
    r.pending = request;
    r.posted[id] = request;
    if (text_input_hooks::post_request) text_input_hooks::post_request(id);
    return id;
}

std::shared_ptr<INPUTTEXTINFO> TakePendingTextInput() {
    return std::move(Requests().pending);
}

void ResetTextInputRequests() {
    requests_t& r = Requests();
    r.pending.reset();
    r.posted.clear();
}

std::shared_ptr<INPUTTEXTINFO> TakePostedTextInput(uint32_t request_id) {
    auto& posted = Requests().posted;
    auto it = posted.find(request_id);
    if (it == posted.end()) return nullptr;
    std::shared_ptr<INPUTTEXTINFO> request = std::move(it->second);
    posted.erase(it);
    return request;
}

void BeginTextInput(INPUTTEXTINFO& request) {
    request.accepted = false;
    request.state = 2;
}

void AcceptTextInput(INPUTTEXTINFO& request, std::string text) {
    request.text = std::move(text);
    request.accepted = true;
}

}  // namespace quenlow::script
