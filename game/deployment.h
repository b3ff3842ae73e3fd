#pragma once
// Settings that belong to a deployment rather than to the game: the addresses of the store and
// privacy pages, and the asset server's base address. The app reads them from the settings file and the command line and offers them
// to the scripts as a world service.

#include <string>

namespace game {

struct Deployment {
    std::string rate_page;       // the store's details page of this game
    std::string developer_page;  // the store's page of all the developer's games
    std::string privacy_page;    // the privacy policy
    std::string server_url;      // the asset server's base address: http, https or file, ending in '/'
};

}  // namespace game
