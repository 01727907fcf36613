#include "json_io.h"

nlohmann::ordered_json parseJson(std::string_view text, int maxDepth)
{
    using json = nlohmann::ordered_json;
    json::parser_callback_t limit = [maxDepth](int depth, json::parse_event_t event, json &) {
        if ((event == json::parse_event_t::object_start || event == json::parse_event_t::array_start)
            && depth >= maxDepth)
            throw JsonParseError("JSON 嵌套层数过深");
        return true;
    };
    try {
        return json::parse(text.begin(), text.end(), limit);
    } catch (const json::exception &e) {
        throw JsonParseError(e.what());
    }
}
