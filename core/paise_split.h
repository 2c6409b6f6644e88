#pragma once
// Sharing an amount of paise out over several parts in proportion to weights, in whole paise
// that add up to the amount exactly: how one rounded tax is spread over the lines it is for.
#include <cstdint>
#include <vector>

// Each part is first cut down to a whole paisa, then the paise left over go one each to the
// parts with the largest remainders (the earlier part first on a tie). All parts are 0 when
// there are no weights or they add up to 0; weights of either sign are allowed.
std::vector<int64_t> split_paise(int64_t amount, const std::vector<double>& weights);
