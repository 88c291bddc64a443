/*
 * Keeps each text-input request reachable by two routes that share one record, so text the window
 * writes into it shows up in the script's reference too.
 */
#include "engine/script/text_input_request.h"

namespace quenlow::script {

using detail::Requests;
using detail::requests_t;

requests_t& detail::Requests() {
    static requests_t requests;
    return requests;
}

uint32_t StartTextInputRequest(const std::string& prompt, const std::string& text) {
    requests_t& r = Requests();
    // Only an unopened request is marked; one whose dialog is open keeps state 2 and merely stops
    // being the pending one.
    if (r.pending && r.pending->state == 0) r.pending->state = 4;
    auto request = std::make_shared<INPUTTEXTINFO>();
    request->prompt = prompt;
    request->text = text;
    if (++r.last_id == 0) ++r.last_id;
    const uint32_t id = r.last_id;
    r.pending = request;
    r.posted[id] = request;
    // The record is already filed under its id here, so the hook may take it at once.
    if (text_input_hooks::post_request) text_input_hooks::post_request(id);
    return id;
}

std::shared_ptr<INPUTTEXTINFO> TakePendingTextInput() {
    return std::move(Requests().pending);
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
