// The maker's pages that the help menu's commands and the scripts' `_ShowWebSite`
// open; addresses of our own choosing. Only http and https addresses belong here:
// they go to the desktop's opener.
#pragma once

namespace quenlow::app::web_sites {

inline constexpr const char* kMakerSite = "https://halvessaworks.example/";
inline constexpr const char* kProductPage = "https://halvessaworks.example/halv/game/ostralim_20/";
inline constexpr const char* kAddOnPage = "https://halvessaworks.example/halv/game/ostralim_20_append/";
inline constexpr const char* kShopList = "https://shop-one.example/products/halvessaworks";
inline constexpr const char* kSecondShop = "https://shop-two.example/brand/halvessaworks";
inline constexpr const char* kThirdShop = "https://shop-three.example/item/ostralim_20";
inline constexpr const char* kMakerShop = "https://halvessaworks.example/shop/";

}  // namespace quenlow::app::web_sites
