/*
 * Stores a material's textures by property name; the main texture lives in its own field, not in
 * the map, so setter and getter must both divert that name.
 */
#include "platform/render.h"

namespace ondrivel {

namespace {
constexpr const char* kMainTextureProperty = "_MainTex";
}

void Material::set_texture(const std::string& property, ImagePtr image) {
    if (property == kMainTextureProperty) {
        main_texture = std::move(image);
    } else if (image) {
        textures[property] = std::move(image);
    } else {
        // Null removes the entry, so texture() answers null for it again.
        textures.erase(property);
    }
}

ImagePtr Material::texture(const std::string& property) const {
    if (property == kMainTextureProperty) return main_texture;
    auto it = textures.find(property);
    return it == textures.end() ? nullptr : it->second;
}

}  // namespace ondrivel
