#include "camp/viewers/figure_puppet.h"

#include <cctype>
#include <string>

#include "battle/actors/actor.h"
#include "battle/actors/puppet_figure.h"
#include "camp/core/system.h"
#include "camp/viewers/valet_panels.h"
#include "graphics/sprite.h"
#include "menu/draw/node.h"
#include "puppet/core_scene.h"
#include "puppet/holder.h"

namespace quenlow::camp {

namespace figure_puppet_local {

// Above every menu window and balloon of the camp.
constexpr draw::priority_id kFigurePriority = 0x7FFF800F;

class figure_node_t : public draw::node_t {
public:
    figure_node_t() : draw::node_t(kFigurePriority) {}

    void draw(const draw::context_t&) override {
        ISprite* sprite = held_sprite();
        if (sprite == nullptr) return;
        // The camp has no 3D view: the puppet's picture is placed on the window itself.
        sprite->x = x;
        sprite->y = y;
        sprite->scale_x = sprite->scale_y = scale;
        sprite->Draw(true);
    }

    ISprite* held_sprite() const {
        const auto* held = dynamic_cast<const Interface::puppet_figure_t*>(figure.get());
        if (held == nullptr || !held->puppet()) return nullptr;
        auto* part = dynamic_cast<puppet::sprite_t*>(&held->puppet()->part());
        return part != nullptr ? part->sprite() : nullptr;
    }

    std::shared_ptr<puppet::core_scene_t> scene;
    std::shared_ptr<Interface::figure_t> figure;
    std::shared_ptr<void> passive;
    float x = 0.0f, y = 0.0f, scale = 1.0f;
};

}  // namespace figure_puppet_local

std::shared_ptr<void> make_figure_puppet(system_t& camp, const Interface::actorinf_t& record, float x,
                                         float y, float scale) {
    using figure_puppet_local::figure_node_t;
    auto node = std::make_shared<figure_node_t>();
    node->scene = puppet::core_scene_t::attach(camp);
    const Interface::actor_record_t actor{&record};
    // The battle actors' figure of the record: a puppet when their maker is installed.
    node->figure = Interface::make_actor_puppet(actor, false, 1.0f, false, true, node->scene);
    if (node->held_sprite() == nullptr) return nullptr;
    std::string passive = actor.passive_name();
    for (char& c : passive) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    if (!passive.empty())
        node->passive = node->figure->request_passive(passive, static_cast<int32_t>(0x80007FFFu), 1);
    node->x = x;
    node->y = y;
    node->scale = scale;
    camp.draw_nodes.add(node);
    return node;
}

void install_figure_puppets() {
    figure_puppet_maker() = make_figure_puppet;
}

}  // namespace quenlow::camp
