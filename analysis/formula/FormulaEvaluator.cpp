#include "analysis/formula/FormulaEvaluator.h"

#include <QElapsedTimer>

// No variable of a formula is a string, and the engine does not check a string range whose
// bounds are computed at run time against the string: "s[V:V+2] := 'XY'" wrote into foreign
// memory. Without strings a formula holds numbers and fixed-size vectors only.
#define exprtk_disable_string_capabilities
#include <exprtk.hpp>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

// v truncated toward zero when Int holds that, otherwise `outside`.
template <typename Int>
Int wholeOr(double v, Int outside)
{
    const double whole = std::trunc(v);
    const double end = std::ldexp(1.0, std::numeric_limits<Int>::digits);
    if (whole >= double(std::numeric_limits<Int>::lowest()) && whole < end)
        return Int(whole);
    return outside;
}

// v truncated toward zero, saturated at the bounds of Int; a NaN gives the lowest value.
template <typename Int>
Int saturated(double v)
{
    return wholeOr(v, v > 0.0 ? std::numeric_limits<Int>::max() : std::numeric_limits<Int>::lowest());
}

} // namespace

// The engine turns numbers into integers with plain casts, which are undefined for a value the
// integer cannot hold (NaN, infinity, beyond 2^63 for its 64-bit integers): trunc(1e20) came out
// as -9.2e18. These take the place of its own functions for double wherever it calls
// them: in a formula, on each element of a vector, and when it folds constants while compiling.
// Within the integers' range each gives what the engine's gave, but for the sign of a zero.
namespace exprtk::details::numeric::details {

// For vector indices and sizes: one that no integer can hold stays out of every vector's range.
template <>
inline int to_int32_impl<double>(const double v, real_type_tag)
{
    return saturated<int>(v);
}

template <>
inline _int64_t to_int64_impl<double>(const double v, real_type_tag)
{
    return saturated<_int64_t>(v);
}

// Negative indices included: the largest value is outside every vector, whereas 0 would be in it.
template <>
inline _uint64_t to_uint64_impl<double>(const double v, real_type_tag)
{
    return wholeOr(v, std::numeric_limits<_uint64_t>::max());
}

template <>
inline double trunc_impl<double>(const double v, real_type_tag)
{
    return std::trunc(v);
}

template <>
inline double frac_impl<double>(const double v, real_type_tag)
{
    double whole = 0.0;
    return std::modf(v, &whole);
}

// Half away from zero, exactly: adding 0.5 before the floor, as the engine does, rounds
// 0.49999999999999994 up to 1 and moves odd numbers beyond 2^52 to their neighbour.
template <>
inline double round_impl<double>(const double v, real_type_tag)
{
    return std::round(v);
}

// Rounds half away from zero to 0 to 16 decimals, as the engine does: fewer digits count as 0,
// more as 16. The scaled value is rounded as round() does. From 2^53 on the scaled value is
// whole, and no double is nearer its decimal than v0: scaling back could only miss v0.
template <>
inline double roundn_impl<double>(const double v0, const double v1, real_type_tag)
{
    if (std::isnan(v1))
        return std::numeric_limits<double>::quiet_NaN();
    const double digits = std::clamp(std::floor(v1), 0.0, double(pow10_size - 1));
    const double scale = pow10[std::size_t(digits)];
    const double scaled = v0 * scale;
    if (!(std::abs(scaled) < 0x1p53))
        return v0;
    return std::round(scaled) / scale;
}

// As the engine's: the degree counts truncated toward zero, and a negative number has no root of
// even degree. Its root of odd degree is negative; pow() has none for a negative base.
template <>
inline double root_impl<double>(const double v0, const double v1, real_type_tag)
{
    if (!(v1 >= 0.0))
        return std::numeric_limits<double>::quiet_NaN();
    const double degree = std::trunc(v1);
    if (v0 < 0.0) {
        if (std::fmod(degree, 2.0) != 1.0)
            return std::numeric_limits<double>::quiet_NaN();
        return -std::pow(-v0, 1.0 / degree);
    }
    return std::pow(v0, 1.0 / degree);
}

// v times 2 to the power of `exponent` truncated toward zero. Scaling by the exponent directly
// keeps the power of two from overflowing or vanishing on its own: 2^1074 is inf, yet
// shl(4.9e-324, 1074) is 1. Beyond the clamp every finite non-zero v ends at inf or 0.
inline double timesPowerOfTwo(double v, double exponent)
{
    if (std::isnan(exponent))
        return std::numeric_limits<double>::quiet_NaN();
    return std::ldexp(v, int(std::clamp(std::trunc(exponent), -100000.0, 100000.0)));
}

template <>
inline double shl_impl<double>(const double v0, const double v1, real_type_tag)
{
    return timesPowerOfTwo(v0, v1);
}

template <>
inline double shr_impl<double>(const double v0, const double v1, real_type_tag)
{
    return timesPowerOfTwo(v0, -v1);
}

} // namespace exprtk::details::numeric::details

namespace exprtk::details {

// The engine's own reader of numbers accumulates decimal digits in doubles and is not correctly
// rounded: "1.93" came out one unit in the last place off, so "C >= 1.93" left out a close of
// exactly 1.93, and subnormals such as 4.9e-324 were refused. Every number of a formula is
// read as the nearest double instead, whatever the system's locale. A number too large for a
// double, or too small to be anything but 0, is refused as before.
template <>
inline bool string_to_real<double>(const std::string &text, double &value)
{
    // The lexer's numbers start with a digit or a point; nothing else reaches here, and the
    // words "inf" and "nan" are the engine's constants, not numbers.
    if (text.empty() || !(is_digit(text.front()) || text.front() == '.'))
        return false;
    const char *const end = text.data() + text.size();
    double read = 0.0;
    const std::from_chars_result result = std::from_chars(text.data(), end, read);
    if (result.ec != std::errc() || result.ptr != end)
        return false;
    value = read;
    return true;
}

// An assignment of a vector expression to a vector variable ("u := w * 2", and a declaration's
// initialiser) asks the expression whether it has side effects, and only there. Without them,
// the engine hands the variable's storage to the expression to compute in place, whatever
// their sizes: a longer expression then wrote past the end of the variable. Answering yes
// makes the assignment take its other way: the expression computes in its own storage, and as
// many elements as both have are copied, as for every other vector operation.
template <>
inline bool vector_interface<double>::side_effect() const
{
    return true;
}

} // namespace exprtk::details

namespace exprtk {

// The engine's multi-switch ("[*] { case c : e; ... }") as it parses it, but for one thing: a case
// refused after its condition (no ':', a body that does not parse, no ';' after it) lost the
// condition and body it had made, so every retry of such a formula kept memory for good. Here
// each part belongs to the list of parts from the moment it exists, and the list frees them all
// when the statement is refused.
template <>
inline auto parser<double>::parse_multi_switch_statement() -> expression_node_ptr
{
    const auto refuse = [this](const char *diagnostic) {
        set_error(make_error(parser_error::e_syntax, current_token(), diagnostic, "FormulaEvaluator"));
        return error_node();
    };
    if (!details::imatch(current_token().value, "[*]"))
        return refuse("ERR098 - Expected token '[*]'");

    std::vector<expression_node_ptr> parts;
    scoped_vec_delete<expression_node_t> partsDelete(*this, parts);
    next_token();
    if (!token_is(token_t::e_lcrlbracket))
        return refuse("ERR099 - Expected '{' for call to [*] statement");

    for (;;) {
        if (!details::imatch("case", current_token().value))
            return refuse("ERR100 - Expected a 'case' statement for multi-switch");
        next_token();

        expression_node_ptr condition = parse_expression();
        if (!condition)
            return error_node();
        parts.push_back(condition);
        if (!token_is(token_t::e_colon))
            return refuse("ERR101 - Expected ':' for case of [*] statement");

        expression_node_ptr consequent = token_is(token_t::e_lcrlbracket, prsrhlpr_t::e_hold)
                                             ? parse_multi_sequence("multi-switch-consequent")
                                             : parse_expression();
        if (!consequent)
            return error_node();
        parts.push_back(consequent);
        if (!token_is(token_t::e_eof))
            return refuse("ERR102 - Expected ';' at end of case for [*] statement");

        // A case that can never hold is left out, as the engine does.
        if (details::is_constant_node(condition) && details::is_false(condition)) {
            parts.resize(parts.size() - 2);
            details::free_node(node_allocator_, condition);
            details::free_node(node_allocator_, consequent);
        }
        if (token_is(token_t::e_rcrlbracket, prsrhlpr_t::e_hold))
            break;
    }
    if (!token_is(token_t::e_rcrlbracket))
        return refuse("ERR103 - Expected '}' at end of [*] statement");

    const expression_node_ptr result = expression_generator_.multi_switch_statement(parts);
    partsDelete.delete_ptr = !result;
    return result;
}

// A conditional between two vectors computes into storage as long as the longer one and fills
// only the chosen one's elements: everything that reads it past the shorter one's end read
// zeros or an earlier evaluation's values, so one item's value depended on the items judged
// before it. Vector branches must therefore be of one length; the diagnostic carries both,
// in the order written, for compile() to report.
const char unequalBranchesDiagnostic[] = "Vector branches of unequal length: ";

template <>
template <>
inline auto parser<double>::expression_generator<double>::conditional_vector(
    expression_node_ptr condition, expression_node_ptr consequent, expression_node_ptr alternative) const
    -> expression_node_ptr
{
    const auto lengthOf = [](expression_node_ptr node) -> std::size_t {
        const auto *vector = dynamic_cast<details::vector_interface<double> *>(node);
        return vector && vector->vec() ? vector->vec()->vec_holder().base_size() : 0;
    };
    const auto refuse = [&](const std::string &diagnostic) {
        parser_->set_error(parser_error::make_error(parser_error::e_parser, parser_->current_state().token,
                                                    diagnostic, "FormulaEvaluator"));
        details::free_node(*node_allocator_, condition);
        details::free_node(*node_allocator_, consequent);
        details::free_node(*node_allocator_, alternative);
        return error_node();
    };
    if (!condition || !consequent || !alternative)
        return refuse("ERR254 - Invalid branches for vector conditional statement");
    if (lengthOf(consequent) != lengthOf(alternative)) {
        return refuse(unequalBranchesDiagnostic + std::to_string(lengthOf(consequent)) + " "
                      + std::to_string(lengthOf(alternative)));
    }
    // A condition known while compiling leaves the chosen branch alone, as the engine does.
    if (details::is_constant_node(condition)) {
        const bool consequentChosen = details::is_true(condition);
        details::free_node(*node_allocator_, condition);
        details::free_node(*node_allocator_, consequentChosen ? alternative : consequent);
        return consequentChosen ? consequent : alternative;
    }
    return node_allocator_->allocate<conditional_vector_node_t>(condition, consequent, alternative);
}

// A loop condition that is missing ("for (var i := 0; ; i += 1)") or null counts as true, as
// the literal true does, so the loop runs until its break, as in C. The engine made such a loop
// its body alone: the body ran once, and a break or continue in it flew past every enclosing
// loop, out of the evaluation.
inline void conditionOrTrue(details::node_allocator &allocator, details::expression_node<double> *&condition)
{
    if (condition && !details::is_null_node(condition))
        return;
    details::free_node(allocator, condition);
    condition = allocator.allocate_c<details::literal_node<double>>(1.0);
}

// Where the engine makes no loop of a loop without break or return whose condition is known
// while compiling: one that never runs is nothing, and an endless one is refused (a null node
// here, and the caller says why).
template <typename... Parts>
details::expression_node<double> *withoutLoop(details::node_allocator &allocator,
                                              details::expression_node<double> *&condition, Parts *&...parts)
{
    const bool endless = details::is_true(condition);
    details::free_node(allocator, condition);
    (details::free_node(allocator, parts), ...);
    return endless ? nullptr : allocator.allocate<details::null_node<double>>();
}

// The engine's words for a loop refused as endless.
parser_error::type endlessLoopError(const lexer::token &token, const char *code, const char *loop)
{
    return parser_error::make_error(
        parser_error::e_parser, token,
        std::string(code) + " - Infinite loop condition without 'break' or 'return' not allowed in " + loop,
        "FormulaEvaluator");
}

// The loop node the engine makes of these parts: one that catches break and continue when the
// body holds them, and one that counts its runs when the evaluator's loop check is in place.
template <typename BreakChecked, typename Break, typename Checked, typename Plain, typename... Parts>
details::expression_node<double> *loopOf(details::node_allocator &allocator, bool breakOrContinue,
                                         loop_runtime_check *check, Parts *&...parts)
{
    if (breakOrContinue)
        return check ? allocator.allocate<BreakChecked>(parts..., check) : allocator.allocate<Break>(parts...);
    return check ? allocator.allocate<Checked>(parts..., check) : allocator.allocate<Plain>(parts...);
}

template <>
template <>
inline auto parser<double>::expression_generator<double>::for_loop(expression_node_ptr &initialiser,
                                                                   expression_node_ptr &condition,
                                                                   expression_node_ptr &incrementor,
                                                                   expression_node_ptr &loop_body,
                                                                   bool break_continue_present) const
    -> expression_node_ptr
{
    conditionOrTrue(*node_allocator_, condition);
    if (!break_continue_present && !parser_->state_.return_stmt_present && details::is_constant_node(condition)) {
        expression_node_ptr result = withoutLoop(*node_allocator_, condition, initialiser, incrementor, loop_body);
        if (!result)
            parser_->set_error(endlessLoopError(parser_->current_state().token, "ERR256", "for-loop"));
        return result;
    }
    return loopOf<for_loop_bc_rtc_node_t, for_loop_bc_node_t, for_loop_rtc_node_t, for_loop_node_t>(
        *node_allocator_, break_continue_present, get_loop_runtime_check(loop_runtime_check::e_for_loop),
        initialiser, condition, incrementor, loop_body);
}

template <>
template <>
inline auto parser<double>::expression_generator<double>::while_loop(expression_node_ptr &condition,
                                                                     expression_node_ptr &branch,
                                                                     bool break_continue_present) const
    -> expression_node_ptr
{
    conditionOrTrue(*node_allocator_, condition);
    if (!break_continue_present && !parser_->state_.return_stmt_present && details::is_constant_node(condition)) {
        expression_node_ptr result = withoutLoop(*node_allocator_, condition, branch);
        if (!result)
            parser_->set_error(endlessLoopError(parser_->current_state().token, "ERR255", "while-loops"));
        return result;
    }
    return loopOf<while_loop_bc_rtc_node_t, while_loop_bc_node_t, while_loop_rtc_node_t, while_loop_node_t>(
        *node_allocator_, break_continue_present, get_loop_runtime_check(loop_runtime_check::e_while_loop),
        condition, branch);
}

// "until (null)" ends the loop after its first pass, as "until (true)" does.
template <>
template <>
inline auto parser<double>::expression_generator<double>::repeat_until_loop(expression_node_ptr &condition,
                                                                            expression_node_ptr &branch,
                                                                            bool break_continue_present) const
    -> expression_node_ptr
{
    conditionOrTrue(*node_allocator_, condition);
    if (!break_continue_present && details::is_constant_node(condition)) {
        const bool once = details::is_true(condition) && details::is_constant_node(branch);
        details::free_node(*node_allocator_, condition);
        if (once)
            return branch;
        details::free_node(*node_allocator_, branch);
        return error_node();
    }
    return loopOf<repeat_until_loop_bc_rtc_node_t, repeat_until_loop_bc_node_t, repeat_until_loop_rtc_node_t,
                  repeat_until_loop_node_t>(*node_allocator_, break_continue_present,
                                            get_loop_runtime_check(loop_runtime_check::e_repeat_until_loop),
                                            condition, branch);
}

} // namespace exprtk

namespace {

using SymbolTable = exprtk::symbol_table<double>;
using Expression = exprtk::expression<double>;
using Parser = exprtk::parser<double>;

// The time that compiling and evaluating may take together, counted only while they run.
class TimeBudget
{
public:
    void setLimit(qint64 milliseconds)
    {
        limitNs = milliseconds * 1000000;
        usedNs = 0;
    }

    void start()
    {
        clock.start();
        running = true;
    }

    void stop()
    {
        usedNs += clock.nsecsElapsed();
        running = false;
    }

    bool isSpent() const { return usedNs + (running ? clock.nsecsElapsed() : 0) > limitNs; }

private:
    QElapsedTimer clock;
    bool running = false;
    qint64 limitNs = 0;
    qint64 usedNs = 0;
};

// One iteration budget shared by every loop of an evaluation, so nested loops cannot
// multiply it; every so many iterations it also looks at the time budget, since one
// iteration may work through whole vectors. Reaching either ends each running loop
// without throwing.
class LoopBudget : public exprtk::loop_runtime_check
{
public:
    explicit LoopBudget(const TimeBudget &time)
        : time(time)
    {
        loop_set = e_all_loops;
        max_loop_iterations = FormulaEvaluator::maxLoopIterations;
    }

    void reset()
    {
        iterations = 0;
        exceeded = false;
        outOfTime = false;
    }

    bool isExceeded() const { return exceeded; }
    bool isOutOfTime() const { return outOfTime; }

    bool check() override
    {
        if (++iterations > max_loop_iterations)
            return false;
        if (iterations % timeCheckInterval == 0 && time.isSpent())
            outOfTime = true;
        return !outOfTime;
    }

    void handle_runtime_violation(const violation_context &) override { exceeded = true; }

private:
    static constexpr quint64 timeCheckInterval = 16;

    const TimeBudget &time;
    quint64 iterations = 0;
    bool exceeded = false;
    bool outOfTime = false;
};

// The parser's own checkpoint: compiling stops once the time budget is spent.
class CompileBudget : public exprtk::compilation_check
{
public:
    explicit CompileBudget(const TimeBudget &time)
        : time(time)
    {
    }

    void reset() { outOfTime = false; }
    bool isOutOfTime() const { return outOfTime; }

    bool continue_compilation(compilation_context &) override
    {
        outOfTime = outOfTime || time.isSpent();
        return !outOfTime;
    }

private:
    const TimeBudget &time;
    bool outOfTime = false;
};

// Reading outside a formula's own vector would read foreign memory: refuse the access (the
// engine then reads the vector's first element) and remember it.
class VectorGuard : public exprtk::vector_access_runtime_check
{
public:
    void reset() { violated = false; }

    bool isViolated() const { return violated; }

    bool handle_runtime_violation(violation_context &) override
    {
        violated = true;
        return false;
    }

private:
    bool violated = false;
};

// The expression owns the storage of the variables its formula declares, and lists it only to
// the engine's friends: its function compositor reads the list to save and restore a
// function's locals. An explicit instantiation is where C++ lets a private member be named, so
// this one hands the same list to localDataOf().
auto &localDataOf(Expression &expression);

template <auto list>
struct LocalDataAccess
{
    friend auto &localDataOf(Expression &expression) { return (expression.*list)(); }
};

template struct LocalDataAccess<&Expression::local_data_list>;

// The variables a formula declares keep their values from one evaluation to the next: a vector
// declared from a shorter one ("var u[5] := w") keeps the tail that the last item left, and an
// initialiser that reads its own vector ("var u[3] := u + C") reads what the last item wrote.
// The engine makes their storage zeros, and compiling writes nothing there, so zeroing it
// before every evaluation judges each item as a new evaluator would judge it alone; within one
// evaluation (the passes of a loop) they are shared as ever.
void startAfresh(Expression &expression)
{
    for (const auto &data : localDataOf(expression)) {
        // Every block with a size holds that many numbers: with strings left out, the others
        // are the nodes of those variables, which hold no values of their own.
        if (data.size != 0)
            std::fill_n(static_cast<double *>(data.pointer), data.size, 0.0);
    }
}

// The engine's code for a vector size that is not a whole number within the allowed range.
bool isBadVectorSize(const Parser &parser)
{
    for (std::size_t i = 0; i < parser.error_count(); ++i) {
        if (parser.get_error(i).diagnostic.rfind("ERR160 ", 0) == 0)
            return true;
    }
    return false;
}

// The lengths that a refused conditional between vectors of unequal length names.
bool unequalBranches(const Parser &parser, int *first, int *second)
{
    const std::string prefix = exprtk::unequalBranchesDiagnostic;
    for (std::size_t i = 0; i < parser.error_count(); ++i) {
        const std::string &diagnostic = parser.get_error(i).diagnostic;
        if (diagnostic.rfind(prefix, 0) == 0)
            return std::sscanf(diagnostic.c_str() + prefix.size(), "%d %d", first, second) == 2;
    }
    return false;
}

// A vector that a formula declares ("var w[<size>]"): its name and the text of its size.
struct Declaration
{
    std::string name;
    std::string size;
    std::size_t sizeBegin = 0; // position in the formula of the size's first character
    std::size_t sizeEnd = 0;   // position of the bracket that closes the size
    double value = 0.0;        // the size, once worked out
};

// The formula's tokens as the parser reads them: its lexer's, after the passes that the parser
// runs over them with its default settings (true and false as numbers, the '*' it inserts
// between juxtaposed operands, the operators it joins). Those passes can move brackets: the
// joiner that makes "[ * ]" one token leaves a stray ']' behind in some places.
bool scanAsParser(const std::string &formula, exprtk::lexer::generator *lexer)
{
    namespace helper = exprtk::lexer::helper;
    if (!lexer->process(formula))
        return false;
    helper::commutative_inserter inserter;
    for (std::size_t i = 0; i < exprtk::details::reserved_words_size; ++i)
        inserter.ignore_symbol(exprtk::details::reserved_words[i]);
    helper::operator_joiner pairs(2);
    helper::operator_joiner triples(3);
    helper::symbol_replacer replacer;
    replacer.add_replace("true", "1", exprtk::lexer::token::e_number);
    replacer.add_replace("false", "0", exprtk::lexer::token::e_number);
    inserter.process(*lexer);
    pairs.process(*lexer);
    triples.process(*lexer);
    replacer.process(*lexer);
    return true;
}

bool isKeyword(const exprtk::lexer::token &token, const char *keyword)
{
    return token.type == exprtk::lexer::token::e_symbol && exprtk::details::imatch(token.value, keyword);
}

// The engine reads a constant declared without its value ("const var x;") through a null
// pointer. Every "const" that the parser meets starts such a declaration, and only
// "const var <name> := <value>" can compile, so any other is refused before the engine sees it.
bool hasConstantWithoutValue(const exprtk::lexer::generator &lexer)
{
    for (std::size_t i = 0; i < lexer.size(); ++i) {
        if (isKeyword(lexer[i], "const")
            && !(isKeyword(lexer[i + 1], "var") && lexer[i + 2].type == exprtk::lexer::token::e_symbol
                 && lexer[i + 3].type == exprtk::lexer::token::e_assign))
            return true;
    }
    return false;
}

// The vectors a formula declares, in the order their sizes close: a declaration inside another
// one's size comes before it, and every vector comes before the sizes that could refer to it.
// False when a declaration's size never closes: what the parser would make of it is unknown.
bool declaredVectors(const std::string &formula, const exprtk::lexer::generator &lexer,
                     std::vector<Declaration> *declarations)
{
    using Token = exprtk::lexer::token;
    for (std::size_t i = 0; i + 2 < lexer.size(); ++i) {
        if (!isKeyword(lexer[i], "var") || lexer[i + 1].type != Token::e_symbol
            || lexer[i + 2].type != Token::e_lsqrbracket)
            continue;
        int depth = 0;
        std::size_t j = i + 2;
        for (; j < lexer.size(); ++j) {
            if (lexer[j].type == Token::e_lsqrbracket) {
                ++depth;
            } else if (lexer[j].type == Token::e_rsqrbracket && --depth == 0) {
                if (lexer[j].position <= lexer[i + 2].position)
                    return false; // a bracket the joiner left behind
                Declaration declaration;
                declaration.name = lexer[i + 1].value;
                declaration.sizeBegin = lexer[i + 2].position + 1;
                declaration.sizeEnd = lexer[j].position;
                declaration.size = formula.substr(declaration.sizeBegin, declaration.sizeEnd - declaration.sizeBegin);
                declarations->push_back(declaration);
                break;
            }
        }
        if (j == lexer.size())
            return false;
    }
    std::stable_sort(declarations->begin(), declarations->end(),
                     [](const Declaration &a, const Declaration &b) { return a.sizeEnd < b.sizeEnd; });
    return true;
}

std::string lowerCase(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
    return text;
}

// Into *table, the first `count` vectors of `declarations` whose sizes end before `position`,
// each backed by the zeros of *storage. The engine finds a vector by its name in any case;
// which one a name means when it was declared twice with different sizes depends on scopes,
// so such a name is left out, and a size that refers to it cannot be worked out.
void addVectorsBefore(SymbolTable *table, std::vector<double> *storage,
                      const std::vector<Declaration> &declarations, std::size_t count, std::size_t position)
{
    std::map<std::string, const Declaration *> byName;
    std::set<std::string> ambiguous;
    for (std::size_t i = 0; i < count; ++i) {
        const Declaration &declaration = declarations[i];
        if (declaration.sizeEnd >= position)
            continue;
        const auto known = byName.emplace(lowerCase(declaration.name), &declaration);
        if (!known.second && known.first->second->value != declaration.value)
            ambiguous.insert(known.first->first);
    }
    for (const auto &entry : byName) {
        if (ambiguous.count(entry.first) == 0)
            table->add_vector(entry.second->name, storage->data(), std::size_t(entry.second->value));
    }
}

// The value of a declared size as the engine reads it between the brackets: one expression.
// The engine stops at the first token that does not continue it, such as a ';', so "1e20; 1"
// would reach it as 1e20, not as the 1 that the size compiled as a program of its own gives.
// A size therefore counts only when it compiles on its own (its brackets balanced) and as one
// expression in parentheses, and folds to a number there.
bool sizeValue(Parser &parser, SymbolTable &symbols, SymbolTable &vectors, const std::string &size,
               double *value)
{
    Expression whole;
    Expression single;
    for (Expression *expression : {&whole, &single}) {
        expression->register_symbol_table(symbols);
        expression->register_symbol_table(vectors);
    }
    if (!parser.compile(size, whole) || !parser.compile("(" + size + ")", single)
        || !exprtk::expression_helper<double>::is_literal(single))
        return false;
    *value = single.value();
    return true;
}

// The engine turns a declared size into an integer before it checks the range, which is
// undefined for an infinite, NaN or huge size. So every size is worked out here first, as the
// engine will see it: over the formula's variables, the constants and the sizes of the vectors
// declared before it ("v[]"). A size that is no whole number within the cap is refused, and so
// is one that cannot be worked out that way: the engine also folds sizes that use the
// formula's own variables ("0 * n + 1e20"), whose values only it knows.
bool hasBadDeclaredSize(Parser &parser, SymbolTable &symbols, const std::string &formula,
                        const exprtk::lexer::generator &lexer)
{
    std::vector<Declaration> declarations;
    if (!declaredVectors(formula, lexer, &declarations))
        return true;
    if (declarations.empty())
        return false;
    std::vector<double> storage(std::size_t(FormulaEvaluator::maxVectorSize), 0.0);
    for (std::size_t i = 0; i < declarations.size(); ++i) {
        Declaration &declaration = declarations[i];
        SymbolTable vectors;
        addVectorsBefore(&vectors, &storage, declarations, i, declaration.sizeBegin);
        double value = 0.0;
        if (!sizeValue(parser, symbols, vectors, declaration.size, &value))
            return true;
        if (!(value >= 1.0 && value <= FormulaEvaluator::maxVectorSize && value == std::floor(value)))
            return true;
        declaration.value = value;
    }
    return false;
}

} // namespace

struct FormulaEvaluator::Private
{
    // The guards outlive the parser and the expressions, which point at them.
    TimeBudget timeBudget;
    LoopBudget loopBudget{timeBudget};
    CompileBudget compileBudget{timeBudget};
    VectorGuard vectorGuard;
    SymbolTable symbols;
    Parser parser;
    std::vector<Expression> expressions;

    int compile(const std::string &text, CompileFailure *failure);
};

FormulaEvaluator::FormulaEvaluator()
    : d(std::make_unique<Private>())
{
    d->timeBudget.setLimit(defaultTimeBudgetMs);
    d->symbols.add_constants();
    d->parser.settings().set_max_local_vector_size(maxVectorSize);
    d->parser.register_loop_runtime_check(d->loopBudget);
    d->parser.register_vector_access_runtime_check(d->vectorGuard);
    d->parser.register_compilation_timeout_check(d->compileBudget);
}

FormulaEvaluator::~FormulaEvaluator() = default;

bool FormulaEvaluator::addVariable(const QString &name, double *value)
{
    return d->symbols.add_variable(name.toStdString(), *value);
}

void FormulaEvaluator::setTimeBudget(qint64 milliseconds)
{
    d->timeBudget.setLimit(milliseconds);
}

// The engine reports what it can through return values; whatever it throws (out of memory,
// above all) is turned into a failure here, so it never reaches the caller.
int FormulaEvaluator::compile(const QString &formula, CompileFailure *failure)
{
    CompileFailure reason;
    reason.error = CompileError::Syntax;
    int handle = -1;
    if (formula.size() > maxFormulaLength) {
        reason.error = CompileError::TooLong;
    } else {
        d->compileBudget.reset();
        d->timeBudget.start();
        try {
            handle = d->compile(formula.toStdString(), &reason);
        } catch (...) {
            reason.error = CompileError::Failed;
        }
        d->timeBudget.stop();
    }
    if (failure)
        *failure = reason;
    return handle;
}

// compile() within its limits, which it checks around this.
int FormulaEvaluator::Private::compile(const std::string &text, CompileFailure *failure)
{
    Expression expression;
    expression.register_symbol_table(symbols);
    // A formula that does not scan is left to the parser, which reports it.
    exprtk::lexer::generator tokens;
    const bool scanned = scanAsParser(text, &tokens);
    if (scanned && hasConstantWithoutValue(tokens)) {
        // Checked before the sizes, which are compiled on their own and may hold one.
        failure->error = CompileError::Syntax;
    } else if (scanned && hasBadDeclaredSize(parser, symbols, text, tokens)) {
        failure->error = compileBudget.isOutOfTime() ? CompileError::TimeLimitReached : CompileError::BadVectorSize;
    } else if (parser.compile(text, expression)) {
        expressions.push_back(expression);
        failure->error = CompileError::None;
        return int(expressions.size()) - 1;
    } else if (compileBudget.isOutOfTime()) {
        failure->error = CompileError::TimeLimitReached;
    } else if (isBadVectorSize(parser)) {
        failure->error = CompileError::BadVectorSize;
    } else if (unequalBranches(parser, &failure->firstBranchLength, &failure->secondBranchLength)) {
        failure->error = CompileError::UnequalVectorBranches;
    }
    return -1;
}

FormulaEvaluator::Status FormulaEvaluator::evaluate(int handle, double *result)
{
    if (d->timeBudget.isSpent())
        return Status::TimeLimitReached;
    d->loopBudget.reset();
    d->vectorGuard.reset();
    double value = 0.0;
    d->timeBudget.start();
    try {
        Expression &expression = d->expressions.at(std::size_t(handle));
        startAfresh(expression);
        value = expression.value();
    } catch (...) {
        d->timeBudget.stop();
        return Status::Failed;
    }
    d->timeBudget.stop();
    if (d->loopBudget.isOutOfTime() || d->timeBudget.isSpent())
        return Status::TimeLimitReached;
    if (d->loopBudget.isExceeded())
        return Status::LoopLimitReached;
    if (d->vectorGuard.isViolated())
        return Status::IndexOutOfRange;
    *result = value;
    return Status::Ok;
}
