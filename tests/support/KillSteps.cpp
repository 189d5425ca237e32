/*
 * Reads chosen integers back from the save file on disk and keeps a list of such readings. The
 * constructor takes the "before" reading and hooks the store's save observer, so saves and step()
 * both append through _record(). neverSplit() compares the list, then one fresh reading, with the
 * state before and after the action. The observer holds this, so the destructor has to remove it.
 */
#include "tests/support/KillSteps.h"

#include <sstream>

#include "engine/base/Value.h"
#include "engine/io/Plist.h"
#include "foundation/Storage.h"

namespace killtest {
namespace {

std::string describe(const Values& values) {
    std::ostringstream out;
    const char* separator = "";
    for (const auto& [key, value] : values) {
        out << separator << key << '=' << (value ? std::to_string(*value) : std::string("absent"));
        separator = ", ";
    }
    return out.str();
}

}  // namespace

Values savedValues(const std::vector<std::string>& keys) {
    const engine::ValueMap file = engine::Plist::readFile(Storage::getFilename());
    // A file the next start would not trust holds nothing of the profile.
    if (!Storage::isTrusted(file)) return {};
    Values values;
    for (const std::string& key : keys) {
        const auto it = file.find(key);
        if (it == file.end() || it->second.getType() != engine::Value::Type::INTEGER) {
            // The key stays in the map as nullopt, so an empty result for a non-empty key list
            // means an untrusted file, which neverSplit() relies on.
            values[key] = std::nullopt;
        } else {
            values[key] = static_cast<int>(it->second.asInt64());
        }
    }
    return values;
}

// _keys is declared before _before, so it is filled when savedValues() reads it; the parameter is
// already moved from by then.
KillSteps::KillSteps(std::vector<std::string> keys) : _keys(std::move(keys)), _before(savedValues(_keys)) {
    Storage::setSaveObserver([this] {
        ++_saveCount;
        _record("save " + std::to_string(_saveCount));
    });
}

KillSteps::~KillSteps() { Storage::setSaveObserver(nullptr); }

void KillSteps::step(const std::string& name) { _record(name); }

void KillSteps::_record(const std::string& name) { _moments.push_back({name, savedValues(_keys)}); }

::testing::AssertionResult KillSteps::neverSplit(const Values& after) const {
    Values expected = _before;
    for (const auto& [key, value] : after) {
        if (!expected.count(key)) {
            return ::testing::AssertionFailure() << "'" << key << "' is not among the keys watched";
        }
        // Keys left out of after must keep their old value: before {coins 100, level 2} with after
        // {coins 30} expects {coins 30, level 2}.
        expected[key] = value;
    }
    for (const Moment& moment : _moments) {
        if (moment.values.empty() && !_keys.empty()) {
            return ::testing::AssertionFailure() << "a kill at '" << moment.name << "' leaves a save file the next start throws away";
        }
        if (moment.values == _before || moment.values == expected) continue;
        return ::testing::AssertionFailure() << "a kill at '" << moment.name << "' leaves {" << describe(moment.values)
                                             << "}, neither before {" << describe(_before) << "} nor after {"
                                             << describe(expected) << "}";
    }
    // Without this fresh reading, an action that saved nothing would pass, as its moments equal
    // _before.
    const Values now = savedValues(_keys);
    if (now != expected) {
        return ::testing::AssertionFailure() << "the save file ends with {" << describe(now) << "}, not {"
                                             << describe(expected) << "}";
    }
    return ::testing::AssertionSuccess();
}

}  // namespace killtest
