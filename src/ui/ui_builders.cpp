/*
 * Builds UI objects in code: each function creates a named object, gives it a RectTransform and
 * the components it needs, and returns it so the caller can nest more under it. The larger ones
 * start from the smaller: an image or a label from a bare element, a button from an image. Callers
 * own nothing; they get references to objects created through the engine.
 */
#include "platform/engine.h"
#include "platform/ui.h"
#include "ui/theme.h"

namespace ondrivel::ui {

GameObject& canvas(Engine& engine, const std::string& name, int sort_order) {
    GameObject& o = engine.create_object(name);
    o.add_component<RectTransform>().stretch();
    o.add_component<Canvas>().sort_order = sort_order;
    return o;
}

GameObject& element(GameObject& parent, const std::string& name, Vec2 anchor, Vec2 position,
                    Vec2 size) {
    GameObject& o = parent.engine()->create_object(name, &parent);
    o.add_component<RectTransform>().place(anchor, position, size);
    return o;
}

GameObject& panel(GameObject& parent, const std::string& name, Vec4 colour) {
    GameObject& o = parent.engine()->create_object(name, &parent);
    o.add_component<RectTransform>().stretch();
    o.add_component<UiImage>().colour = colour;
    return o;
}

GameObject& image(GameObject& parent, const std::string& name, Vec2 anchor, Vec2 position,
                  Vec2 size, Vec4 colour) {
    GameObject& o = element(parent, name, anchor, position, size);
    o.add_component<UiImage>().colour = colour;
    return o;
}

GameObject& label(GameObject& parent, const std::string& name, const std::string& text, Vec2 anchor,
                  Vec2 position, Vec2 size, float font_size, Vec4 colour) {
    GameObject& o = element(parent, name, anchor, position, size);
    auto& t = o.add_component<Text>();
    t.text = text;
    t.font_size = font_size;
    t.colour = colour;
    return o;
}

GameObject& button(GameObject& parent, const std::string& name, const std::string& text,
                   Vec2 anchor, Vec2 position, Vec2 size, std::function<void()> on_click,
                   Vec4 colour) {
    GameObject& o = image(parent, name, anchor, position, size, colour);
    auto& b = o.add_component<Button>();
    b.on_click = std::move(on_click);
    // The button's tint multiplies the colour of its target graphic when the UI is painted. With
    // its own image as the target, the background shows the tint and the caption keeps its colour.
    b.target_graphic = Ref<Graphic>(o.get_component<UiImage>());
    // The caption is a child, so it is painted after the image and lies over it. It has no press
    // handler of its own, so a press that lands on the text climbs to the button.
    GameObject& l = parent.engine()->create_object("Text", &o);
    const Vec2 inset = theme::kButtonInset;
    l.add_component<RectTransform>().stretch(inset.x, inset.y, inset.x, inset.y);
    auto& t = l.add_component<Text>();
    t.text = text;
    t.font_size = theme::kButtonFont;
    t.colour = theme::kText;
    t.bold = true;
    t.best_fit = true;
    t.wrap = false;
    return o;
}

GameObject& button(GameObject& parent, const std::string& name, const std::string& text,
                   Vec2 anchor, Vec2 position, Vec2 size, std::function<void()> on_click) {
    // Same button in the theme's colour; the callback is moved on rather than copied.
    return button(parent, name, text, anchor, position, size, std::move(on_click), theme::kButton);
}

}  // namespace ondrivel::ui
