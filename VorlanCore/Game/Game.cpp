// Game: the face of the game (Game/Game.h). Each operation hands over to the rules inside.

#include "Game/Game.h"

#include "Game/GameRules.h"

Game::Game(std::shared_ptr<Toolbox> toolbox)
    : rules_(std::make_unique<GameRules>(std::move(toolbox))) {}

Game::~Game() = default;

void Game::run() { rules_->run(); }

void Game::setDateOverride(std::optional<int64_t> secondsSince1904) {
    rules_->dateOverride = secondsSince1904;
}

const GameState& Game::state() const { return *rules_; }

GameRules& Game::rules() { return *rules_; }
