// Inspects any bytes as a card image and renders both reports, as `ostra-card inspect` does.
#include <cstdint>
#include <nlohmann/json.hpp>

#include "FuzzSupport.h"
#include "tools/InspectCommand.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace ostra;
    const std::vector<std::uint8_t> bytes(data, data + size);
    const ImageReport report = InspectImage(bytes);
    const std::string text = cli::ReportText("fuzz.bin", report);
    if (text.empty()) {
        fuzz::OracleFailed("empty text report");
    }
    const auto doc = nlohmann::json::parse(cli::ReportJson("fuzz.bin", report), nullptr, false);
    if (doc.is_discarded()) {
        fuzz::OracleFailed("the JSON report does not parse");
    }
    if (doc["size"].get<std::uint64_t>() != size) {
        fuzz::OracleFailed("the JSON report has the wrong size");
    }
    if (report.AllGood() && (size < 12 * 512 || size % 512 != 0)) {
        fuzz::OracleFailed("an incomplete image was called good");
    }
    return 0;
}
