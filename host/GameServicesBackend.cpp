/*
 * Supplies one table of command names, each with the data keys it needs and their field types, for
 * backends that derive from this class. An empty key list marks a command that needs no data.
 */
#include "host/GameServicesBackend.h"

namespace vqhost {

const std::vector<CommandSchema>& GameServicesBackend::commands() const {
    // Built on the first call and kept, so the returned reference stays valid.
    static const std::vector<CommandSchema> schemas = {
        {"login", {}},
        {"requestLoginState", {}},
        {"getPlayerIcon", {}},
        {"showLeaderboard", {}},
        {"showAchievements", {}},
        {"randomEnemy", {}},
        {"resetRandomEnemyFlag", {}},
        {"disconnectMp", {}},
        {"connectMp", {{"openInvitations", FieldType::Flag}}},
        {"startWithInvitation", {{"invitationId", FieldType::Text}}},
        {"sendMessage", {{"msg", FieldType::Text}, {"data", FieldType::Text}}},
        {"openSnapshots", {{"level", FieldType::NumberText}, {"dataToSave", FieldType::Text}}},
        {"uploadAchievement", {{"achievement", FieldType::Text}, {"value", FieldType::NumberText}}},
        {"uploadScore", {{"score", FieldType::NumberText}, {"leaderboardtype", FieldType::Text}}},
    };
    return schemas;
}

}  // namespace vqhost
