#include "common/Phrase.h"

namespace ostra {

std::string FillPlaces(std::string_view pattern, const std::vector<std::string>& pieces) {
    std::string text;
    text.reserve(pattern.size());
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        if (pattern[i] == '%' && i + 1 < pattern.size() && pattern[i + 1] >= '1' &&
            pattern[i + 1] <= '9') {
            const auto place = static_cast<std::size_t>(pattern[i + 1] - '1');
            if (place < pieces.size()) {
                text += pieces[place];
                ++i;
                continue;
            }
        }
        text += pattern[i];
    }
    return text;
}

std::string Phrase::English() const {
    std::vector<std::string> pieces;
    pieces.reserve(pieces_.size());
    for (const Piece& piece : pieces_) {
        pieces.push_back(piece.phrase ? piece.phrase->English() : piece.data);
    }
    return FillPlaces(pattern_, pieces);
}

bool operator==(const Phrase& a, const Phrase& b) {
    if (a.context_ != b.context_ || a.pattern_ != b.pattern_ ||
        a.pieces_.size() != b.pieces_.size()) {
        return false;
    }
    for (std::size_t i = 0; i < a.pieces_.size(); ++i) {
        const Phrase::Piece& x = a.pieces_[i];
        const Phrase::Piece& y = b.pieces_[i];
        if (x.data != y.data || (x.phrase == nullptr) != (y.phrase == nullptr) ||
            (x.phrase && !(*x.phrase == *y.phrase))) {
            return false;
        }
    }
    return true;
}

}  // namespace ostra
