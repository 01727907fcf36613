#include "json_io.h"

#include <functional>
#include <unordered_map>
#include <vector>

using json = nlohmann::ordered_json;

namespace {

/// Builds the value from the parser's events. nlohmann's own parser callback removes discarded
/// values by scanning the parent after every object, and ordered_json looks up every new key by a
/// linear search: both are quadratic. This builder counts depth and indexes the keys of large
/// objects while they are open.
class Builder
{
public:
    explicit Builder(int maxDepth)
        : m_maxDepth(maxDepth)
    { }

    json take() { return std::move(m_root); }

    bool null() { return put(json(nullptr)); }
    bool boolean(bool v) { return put(json(v)); }
    bool number_integer(json::number_integer_t v) { return put(json(v)); }
    bool number_unsigned(json::number_unsigned_t v) { return put(json(v)); }
    bool number_float(json::number_float_t v, const std::string &) { return put(json(v)); }
    bool string(json::string_t &v) { return put(json(std::move(v))); }
    bool binary(json::binary_t &v) { return put(json(json::binary_t(std::move(v)))); }

    bool start_object(std::size_t) { return open(json::object()); }
    bool start_array(std::size_t) { return open(json::array()); }
    bool key(json::string_t &k)
    {
        m_key = std::move(k);
        return true;
    }
    bool end_object() { return close(); }
    bool end_array() { return close(); }

    bool parse_error(std::size_t position, const std::string &, const nlohmann::detail::exception &)
    {
        throw JsonParseError::at(position);
    }

private:
    // Objects up to this many keys are searched directly; larger ones get a hash index.
    static constexpr std::size_t kIndexFrom = 16;

    struct Frame
    {
        json *value;
        std::unordered_multimap<std::size_t, std::size_t> index; // key hash -> position
    };

    bool open(json container)
    {
        if (int(m_stack.size()) >= m_maxDepth)
            throw JsonParseError("JSON 嵌套层数过深，文件可能已损坏");
        json *placed = place(std::move(container));
        m_stack.push_back({ placed, {} });
        return true;
    }

    bool close()
    {
        m_stack.pop_back();
        return true;
    }

    bool put(json value)
    {
        place(std::move(value));
        return true;
    }

    /// Stores a value where the parser is, returning its address. Addresses of open containers stay
    /// valid: a container only grows while it is the innermost one.
    json *place(json value)
    {
        if (m_stack.empty()) {
            m_root = std::move(value);
            return &m_root;
        }
        Frame &top = m_stack.back();
        if (top.value->is_array()) {
            auto &array = top.value->get_ref<json::array_t &>();
            array.push_back(std::move(value));
            return &array.back();
        }
        auto &object = top.value->get_ref<json::object_t &>();
        auto &members = static_cast<json::object_t::Container &>(object);
        const std::size_t hash = std::hash<std::string>()(m_key);
        if (members.size() < kIndexFrom) {
            for (auto &member : members) {
                if (member.first == m_key) {
                    member.second = std::move(value);
                    return &member.second;
                }
            }
        } else {
            if (top.index.empty()) {
                for (std::size_t i = 0; i < members.size(); ++i)
                    top.index.emplace(std::hash<std::string>()(members[i].first), i);
            }
            const auto [from, to] = top.index.equal_range(hash);
            for (auto it = from; it != to; ++it) {
                auto &member = members[it->second];
                if (member.first == m_key) {
                    member.second = std::move(value);
                    return &member.second;
                }
            }
        }
        if (!top.index.empty())
            top.index.emplace(hash, members.size());
        members.emplace_back(std::move(m_key), std::move(value));
        return &members.back().second;
    }

    int m_maxDepth;
    json m_root;
    std::vector<Frame> m_stack;
    std::string m_key;
};

} // namespace

nlohmann::ordered_json parseJson(std::string_view text, int maxDepth)
{
    // The parser stops at a NUL byte as if the text ended there; anything after it would pass.
    if (text.find('\0') != std::string_view::npos)
        throw JsonParseError::nul();
    Builder builder(maxDepth);
    try {
        json::sax_parse(text.begin(), text.end(), &builder);
    } catch (const json::parse_error &e) {
        throw JsonParseError::at(e.byte);
    } catch (const json::exception &) {
        throw JsonParseError::at(0);
    }
    return builder.take();
}

void appendNewMember(nlohmann::ordered_json &object, std::string key, nlohmann::ordered_json value)
{
    if (object.is_null())
        object = json::object();
    auto &members = static_cast<json::object_t::Container &>(object.get_ref<json::object_t &>());
    members.emplace_back(std::move(key), std::move(value));
}
