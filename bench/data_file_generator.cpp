/*
 * Builds the text of a camera list in memory as CP1250 bytes with CRLF line ends. One generator,
 * started from the seed, makes every choice in turn, so equal arguments give equal bytes. Adding,
 * dropping or reordering a draw changes what follows it.
 */
#include "bench/data_file_generator.h"

#include <array>
#include <cstdint>
#include <string_view>

namespace lomtrak::bench {

namespace {

// CP1250 bytes: names of Czech places as they appear in camera lists.
constexpr std::array<std::string_view, 12> kPlaces = {
    "Praha - V\xE1"
    "clavsk\xE9 n\xE1m\xECst\xED",
    "Brno - n\xE1m\xECst\xED Svobody",
    "\x8Akoda Mlad\xE1 Boleslav",
    "\xC8"
    "esk\xE9 Bud\xECjovice",
    "Plze\xF2 - Americk\xE1 t\xF8\xED"
    "da",
    "\x8Ani\xE8kov\xE1 bouda",
    "Sn\xECka - vrchol",
    "\xDAst\xED nad Labem",
    "Hradec Kr\xE1lov\xE9",
    "Lipno - p\xF8\xEDstav",
    "\x8Elutice",
    "Ostrava"};
constexpr std::array<std::string_view, 6> kSites = {
    "www.kamery-cesko.cz",  "meteo.example.cz",      "webcam.hory.cz",
    "www.dopravni-info.cz", "kamery.mesto-plzen.cz", "static.pocasi.example.com"};
constexpr std::array<std::string_view, 6> kFormats = {
    "yyyymmdd_hhnnss", "U", "dd.mm.yyyy hh:nn", "yyyy/mm/dd/hhnn", "hh-nn-ss", "u"};

class Random {
public:
    explicit Random(unsigned seed) : state_(seed * 2654435761u + 1) {}
    unsigned Next(unsigned bound) {
        state_ = state_ * 6364136223846793005ull + 1442695040888963407ull;
        // The low bits of such a generator repeat quickly, the lowest simply alternating, so the
        // top 31 are used. A bound of 0 would divide by zero.
        return static_cast<unsigned>(state_ >> 33) % bound;
    }

private:
    std::uint64_t state_;
};

}  // namespace

std::string GenerateDataFile(int entries, unsigned seed) {
    Random random(seed);
    std::string out;
    out.reserve(static_cast<std::size_t>(entries) * 170 + 64);
    out += "[Main]\r\n";
    for (int n = 1; n <= entries; ++n) {
        const std::string num = std::to_string(n);
        out += num + "N=Kamera ";
        out += kPlaces[random.Next(kPlaces.size())];
        out += " " + std::to_string(random.Next(20) + 1) + "\r\n";

        out += num + "C=http://";
        out += kSites[random.Next(kSites.size())];
        out += "/kamery/";
        // The length is drawn once, before the letters: 4 to 27 of them.
        for (unsigned i = 0, len = 4 + random.Next(24); i < len; ++i) {
            out += static_cast<char>('a' + random.Next(26));
        }
        // The escape ends at t, which is no hex digit, so this literal needs no split as in
        // kPlaces.
        out += "/cam" + std::to_string(random.Next(100)) + "_\xA7t.jpg\r\n";

        if (random.Next(2) == 0) out += num + "T=cam" + std::to_string(random.Next(50)) + "\r\n";
        // Drawn apart from the T key, so an entry may have both, either or neither.
        if (random.Next(2) == 0) {
            out += num + "F=";
            out += kFormats[random.Next(kFormats.size())];
            out += "\r\n";
        }
    }
    out += "\r\n[Nastaven\xED]\r\nVerze=1\r\n";
    return out;
}

}  // namespace lomtrak::bench
