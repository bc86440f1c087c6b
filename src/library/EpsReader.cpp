// Encapsulated PostScript: a small interpreter for the part of the language
// that builds paths. It runs the prolog's definitions (so the short names a
// prolog binds to moveto, lineto, curveto and friends work), keeps the
// transformation matrix through gsave/grestore, translate, scale, rotate and
// concat, and takes every path that is filled or stroked. Operators it does
// not know are passed over. Illustrator files use their own painting
// operators, which are built in; their procedure sets are not run.
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <memory>
#include <numbers>
#include <string>
#include <unordered_map>
#include <unordered_set>

#include "library/Polylines.h"
#include "library/ProfileFiles.h"

namespace plz {
namespace {

constexpr double Pi = std::numbers::pi;
// A PostScript unit is 1/72 inch, so 72 units give 25.4 mm.
constexpr double MmPerPoint = 25.4 / 72.0;
// The budget of a file: steps, loop turns and copied values together. The
// largest sample drawing needs 13,000; a program past the budget is refused.
constexpr size_t MaxSteps = 1'000'000;
// Bounds the nesting of procedure calls and aliases, and of the procedures Harvest descends into.
// What lies deeper is passed over without an error.
constexpr int MaxDepth = 64;
constexpr size_t MaxStack = 20'000;

struct Value;
using ValueList = std::vector<Value>;

// One item of a program or of the stack. The type tells which fields count: num for Number and
// Bool (1 or 0), name for the three name types, list for Proc and Array. A Dict, Mark or String
// carries no contents, so definitions live in the interpreter's dict_ and not in the value.
struct Value {
    enum Type : uint8_t { Null, Number, Bool, Name, LitName, String, Proc, Array, Mark, Dict, Operator };
    Type type = Null;
    double num = 0.0;
    std::string name;                 // Name, LitName, Operator
    // Shared, not copied: a copied Value refers to the same elements, so a put or currentmatrix
    // through one copy shows in the others. PostScript programs rely on this when they dup an
    // array and fill it.
    std::shared_ptr<ValueList> list;  // Proc, Array

    static Value Num(double v) {
        Value x;
        x.type = Number;
        x.num = v;
        return x;
    }
    static Value Boolean(bool v) {
        Value x;
        x.type = Bool;
        x.num = v ? 1.0 : 0.0;
        return x;
    }
    static Value Of(Type t) {
        Value x;
        x.type = t;
        return x;
    }
};

// Thrown when a file runs past its steps or its flattened points. Run catches it outside the token
// loop, so the whole drawing is refused with ReadTooLarge.
struct StopRunning {};

// A number of the program as an integer; one past the range of a 64-bit
// integer (or not finite) counts as 0, where a plain conversion is undefined.
long long WholeNumber(double v) { return std::fabs(v) < 9.0e18 ? static_cast<long long>(v) : 0; }  // the step budget ran out
struct ExitLoop {};     // the exit operator

struct Matrix {
    double a = 1, b = 0, c = 0, d = 1, e = 0, f = 0;  // x' = a x + c y + e, y' = b x + d y + f
    Point2 Apply(double x, double y) const { return {a * x + c * y + e, b * x + d * y + f}; }
    Point2 ApplyVector(double x, double y) const { return {a * x + c * y, b * x + d * y}; }
    // This map applied after m.
    Matrix After(const Matrix& m) const {
        // For example, a translation by 10 0 After a scale by 2 sends (1, 1) first to (2, 2) and
        // then to (12, 2).
        return {m.a * a + m.b * c, m.a * b + m.b * d, m.c * a + m.d * c, m.c * b + m.d * d, m.e * a + m.f * c + e,
                m.e * b + m.f * d + f};
    }
    bool Inverse(Matrix& out) const {
        const double det = a * d - b * c;
        // Written as a negated comparison so that a NaN determinant is refused too. A singular
        // map, such as a scale by 0, leaves out untouched.
        if (!(std::fabs(det) > 1e-300)) return false;
        // All six numbers are worked out before the assignment, so out may be this same matrix, as
        // in t.Inverse(t).
        out = {d / det, -b / det, -c / det, a / det, (c * f - d * e) / det, (b * e - a * f) / det};
        return true;
    }
};

// Cuts the program text into Values, one per call, without executing them. Strings keep only their
// type, as their contents are not used. It holds a view, so the text has to outlive the lexer.
class Lexer {
public:
    explicit Lexer(std::string_view text) : s_(text) {}
    bool AtEnd() {
        SkipSpace();
        return i_ >= s_.size();
    }
    // Reads one token; '}' comes back as an Operator named "}".
    Value Next() {
        SkipSpace();
        // Callers ask AtEnd first: with nothing left this would read past the text.
        const char ch = s_[i_];
        if (ch == '(') return ReadString();
        if (ch == '<') {
            if (i_ + 1 < s_.size() && s_[i_ + 1] == '<') {
                i_ += 2;
                return Op("<<");
            }
            const bool ascii85 = i_ + 1 < s_.size() && s_[i_ + 1] == '~';
            // Hex and ASCII85 strings are skipped whole, up to > or ~>; one that is not ended
            // takes the rest of the text.
            const size_t stop = s_.find(ascii85 ? "~>" : ">", i_);
            i_ = stop == std::string_view::npos ? s_.size() : stop + (ascii85 ? 2 : 1);
            return Value::Of(Value::String);
        }
        if (ch == '>' && i_ + 1 < s_.size() && s_[i_ + 1] == '>') {
            i_ += 2;
            return Op(">>");
        }
        if (ch == '[' || ch == ']' || ch == '{' || ch == '}') {
            ++i_;
            return Op(std::string(1, ch));
        }
        if (ch == ')' || ch == '>') {  // stray delimiters
            ++i_;
            return Value::Of(Value::Null);
        }
        bool literal = false;
        if (ch == '/') {
            literal = true;
            ++i_;
            if (i_ < s_.size() && s_[i_] == '/') ++i_;  // immediately evaluated: taken as literal
        }
        const size_t start = i_;
        while (i_ < s_.size() && !IsDelimiter(s_[i_])) ++i_;
        const std::string_view word = s_.substr(start, i_ - start);
        if (!literal) {
            double v;
            if (Number(word, v)) return Value::Num(v);
        }
        Value x;
        x.type = literal ? Value::LitName : Value::Name;
        x.name = std::string(word);
        return x;
    }

private:
    static bool IsDelimiter(char c) {
        return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\0' || c == '(' || c == ')' ||
               c == '<' || c == '>' || c == '[' || c == ']' || c == '{' || c == '}' || c == '/' || c == '%';
    }
    static Value Op(std::string n) {
        Value x;
        x.type = Value::Operator;
        x.name = std::move(n);
        return x;
    }
    // Reads radix numbers (16#FF gives 255) and plain decimals. The word must be used up to its
    // end, so 1.5 is a number but 1.5x stays a name.
    static bool Number(std::string_view w, double& v) {
        if (w.empty()) return false;
        const size_t hash = w.find('#');
        if (hash != std::string_view::npos) {  // radix number: 16#FF
            int radix = 0;
            auto r = std::from_chars(w.data(), w.data() + hash, radix);
            if (r.ec != std::errc() || radix < 2 || radix > 36) return false;
            long long n = 0;
            auto q = std::from_chars(w.data() + hash + 1, w.data() + w.size(), n, radix);
            if (q.ec != std::errc() || q.ptr != w.data() + w.size()) return false;
            v = static_cast<double>(n);
            return true;
        }
        if (w.front() == '+') w.remove_prefix(1);
        const char c0 = w.empty() ? 'x' : w.front();
        // from_chars also accepts inf and nan, which would turn PostScript names of that spelling
        // into numbers; the test of the first character keeps them names.
        if (!((c0 >= '0' && c0 <= '9') || c0 == '-' || c0 == '.')) return false;
        const auto r = std::from_chars(w.data(), w.data() + w.size(), v);
        return r.ec == std::errc() && r.ptr == w.data() + w.size() && std::isfinite(v);
    }
    void SkipSpace() {
        while (i_ < s_.size()) {
            const char c = s_[i_];
            if (c == '%') {
                const size_t nl = s_.find_first_of("\r\n", i_);
                i_ = nl == std::string_view::npos ? s_.size() : nl;
            } else if (c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\0') {
                ++i_;
            } else {
                break;
            }
        }
    }
    // Starts on the opening parenthesis, which brings depth to 1. Nested pairs count, and a
    // backslash skips the next character, so (a\)b) ends at the last parenthesis.
    Value ReadString() {
        int depth = 0;
        while (i_ < s_.size()) {
            const char c = s_[i_++];
            if (c == '\\') ++i_;
            else if (c == '(') ++depth;
            else if (c == ')' && --depth == 0) break;
        }
        return Value::Of(Value::String);
    }
    std::string_view s_;
    size_t i_ = 0;
};

struct GraphicsState {
    // The only state gsave keeps. The path is not part of it: after gsave fill grestore stroke,
    // the fill has already used the path up, so the outline is taken once, not twice.
    Matrix ctm;
};

// Runs a program on an operand stack and collects the painted outlines. HarvestAliases may fill
// the dictionary first; Run then executes token by token. The path operators build subpath_ in
// points, finished subpaths go to path_, and Paint moves them to painted_, which Run scales to
// millimetres and hands out. An instance serves one file: steps, dictionary and painted outlines
// are not reset between runs.
class EpsInterpreter {
public:
    explicit EpsInterpreter(bool illustrator) : illustrator_(illustrator) {}

    // Takes the plain aliases of a procedure set that is not run: "/mo
    // /moveto ldf", "/m /moveto load def", "/np {newpath} bind def", also
    // inside the procedures that would define them.
    void HarvestAliases(std::string_view prolog) {
        Lexer lexer(prolog);
        std::vector<Value> tokens;
        while (!lexer.AtEnd()) {
            Value t = lexer.Next();
            // Braces are gathered into one Proc here, so that Harvest sees a procedure as a single
            // token at a fixed distance before its def.
            if (t.type == Value::Operator && t.name == "{") t = ReadProc(lexer);
            tokens.push_back(std::move(t));
        }
        Harvest(tokens, 0);
    }

    // Looks back from each token: back 1 is token w itself, back 2 the one before it. Procedures
    // are searched at the point where they stand, so a later definition of the same name replaces
    // an earlier one.
    void Harvest(const std::vector<Value>& tokens, int depth) {
        if (depth > MaxDepth) return;
        for (size_t w = 1; w <= tokens.size(); ++w) {
            const Value& last = tokens[w - 1];
            if (last.type == Value::Proc && last.list) Harvest(*last.list, depth + 1);
            auto nameAt = [&](size_t back, const char* text) {
                return w >= back && tokens[w - back].type == Value::Name && tokens[w - back].name == text;
            };
            auto define = [&](size_t keyBack, const Value& value) {
                if (w >= keyBack && tokens[w - keyBack].type == Value::LitName) dict_[tokens[w - keyBack].name] = value;
            };
            if (nameAt(1, "ldf") || (nameAt(1, "def") && nameAt(2, "load"))) {
                // In /mo /moveto ldf the value stands 2 back and the key 3 back; in /m /moveto
                // load def they stand 3 and 4 back.
                const size_t valueBack = nameAt(1, "ldf") ? 2 : 3;
                if (w >= valueBack && tokens[w - valueBack].type == Value::LitName) {
                    // Stored as an Operator, which ExecuteName follows by name when the alias is
                    // called; a LitName would only be pushed.
                    Value op = Value::Of(Value::Operator);
                    op.name = tokens[w - valueBack].name;
                    define(valueBack + 1, op);
                }
                continue;
            }
            if (!(nameAt(1, "bdf") || nameAt(1, "def"))) continue;
            // With bind, as in /np {newpath} bind def, the procedure is 3 back and its key 4 back;
            // without it 2 and 3.
            const size_t procBack = nameAt(2, "bind") ? 3 : 2;
            if (w < procBack || tokens[w - procBack].type != Value::Proc) continue;
            const Value& proc = tokens[w - procBack];
            // Only a procedure made of nothing but names is taken. One with a number, a literal
            // name or a nested procedure does more than rename and may rest on definitions that
            // are not run.
            bool plain = !proc.list->empty();
            for (const Value& item : *proc.list) plain = plain && item.type == Value::Name;
            if (plain) define(procBack + 1, proc);
        }
    }

    // Returns ReadTooLarge when a budget or the point limit is passed, otherwise the result of
    // ToExchangePoints. Only painted paths count: one still unpainted at the end of the program is
    // dropped.
    int32_t Run(std::string_view program, std::vector<ExchangePoint>& out) {
        Lexer lexer(program);
        try {
            while (!lexer.AtEnd()) {
                Value token = lexer.Next();
                if (token.type == Value::Operator && token.name == "{") {
                    Push(ReadProc(lexer));
                    continue;
                }
                // An exit with no loop around it is an error in PostScript:
                // it ends the command it was met in, and the drawing goes on.
                try {
                    Execute(token, 0);
                } catch (const ExitLoop&) {
                }
            }
        } catch (const StopRunning&) {
            return ReadTooLarge;
        }
        if (painted_.Overflowed()) return ReadTooLarge;
        for (Point2& p : painted_.Points) p = {p.X * MmPerPoint, p.Y * MmPerPoint};
        return ToExchangePoints(painted_, out);
    }

private:
    // The opening brace has already been read. Inner braces become nested Procs in the list, so
    // running the outer procedure pushes them instead of running them. At the end of the text the
    // unfinished procedure is returned as it is.
    Value ReadProc(Lexer& lexer) {
        Value proc = Value::Of(Value::Proc);
        proc.list = std::make_shared<ValueList>();
        while (!lexer.AtEnd()) {
            Value t = lexer.Next();
            if (t.type == Value::Operator && t.name == "}") return proc;
            if (t.type == Value::Operator && t.name == "{") t = ReadProc(lexer);
            proc.list->push_back(std::move(t));
        }
        return proc;
    }

    // Work that grows with a count (a loop turn, copying, rolling, making an
    // array) is paid from the step budget, so no short program runs for long
    // or fills the memory.
    void Charge(size_t work) {
        steps_ += work;
        if (steps_ > MaxSteps) throw StopRunning{};
    }
    // Every point a curve or an arc is flattened into is paid for too, kept
    // or not: a short loop of curves thrown away by newpath would otherwise
    // flatten without end. A file that flattens more points than a drawing
    // can hold is refused as too large.
    void ChargePoints(size_t points) {
        flattened_ += points;
        if (flattened_ > MaxDrawingPoints) throw StopRunning{};
    }
    void Push(Value v) {
        // A full stack loses its older half, 10,000 values, and the program goes on. The charge of
        // 20,000 steps means that a million steps pay for at most 50 such moves.
        if (stack_.size() >= MaxStack) {
            Charge(MaxStack);
            stack_.erase(stack_.begin(), stack_.begin() + MaxStack / 2);
        }
        stack_.push_back(std::move(v));
    }
    bool Has(size_t n) const { return stack_.size() >= n; }
    Value Pop() {
        // An empty stack gives a Null, so an operator that is short of operands still runs on.
        if (stack_.empty()) return Value();
        Value v = std::move(stack_.back());
        stack_.pop_back();
        return v;
    }
    // The top n values must be numbers; they are popped into out in order.
    bool Numbers(size_t n, double* out) {
        // All or nothing: with too few values or a wrong type the stack stays as it was. For 3 4
        // moveto, out[0] is 3 and out[1] is 4.
        if (stack_.size() < n) return false;
        for (size_t k = 0; k < n; ++k)
            if (stack_[stack_.size() - n + k].type != Value::Number) return false;
        for (size_t k = 0; k < n; ++k) out[k] = stack_[stack_.size() - n + k].num;
        stack_.resize(stack_.size() - n);
        return true;
    }
    void Drop(size_t n) { stack_.resize(stack_.size() > n ? stack_.size() - n : 0); }

    // Names and operators act, everything else is pushed. Each call costs one step, also at the
    // top level, where RunProc has charged nothing.
    void Execute(const Value& v, int depth) {
        if (++steps_ > MaxSteps) throw StopRunning{};
        switch (v.type) {
        case Value::Name: ExecuteName(v.name, depth); break;
        case Value::Operator:
            if (v.name == "[" || v.name == "<<") Push(Value::Of(Value::Mark));
            else if (v.name == "]") EndArray();
            else if (v.name == ">>") {
                while (!stack_.empty() && stack_.back().type != Value::Mark) stack_.pop_back();
                // Removes the mark. The pairs between << and >> are dropped, and the Dict that
                // stands for them is empty; a get on it searches dict_.
                Pop();
                Push(Value::Of(Value::Dict));
            } else ExecuteName(v.name, depth);
            break;
        default: Push(v); break;
        }
    }

    // Runs a procedure, or executes any other value as a single item. At MaxDepth it returns
    // without running anything, so endless recursion ends quietly and the callers carry on.
    void RunProc(const Value& proc, int depth) {
        Charge(1);  // a loop over an empty procedure still turns
        if (depth >= MaxDepth) return;
        if (proc.type != Value::Proc) {
            Execute(proc, depth + 1);
            return;
        }
        const auto list = proc.list;  // keeps the body alive if it redefines itself
        for (const Value& item : *list) {
            // A nested procedure is only pushed, as PostScript defers it until if, for or another
            // operator runs it.
            if (item.type == Value::Name || (item.type == Value::Operator && item.name != "{")) Execute(item, depth + 1);
            else Push(item);
        }
    }

    // The order of the search matters: Illustrator's operators first, then the program's own
    // definitions, then the built-in ones. A prolog that redefines a built-in name therefore wins,
    // and a name noted in notBuiltin_ still works once it has been defined.
    void ExecuteName(const std::string& name, int depth) {
        if (illustrator_ && IllustratorOperator(name)) return;
        const auto found = dict_.find(name);
        if (found != dict_.end()) {
            // A copy, since the procedure may define names while it runs, and that may replace
            // this entry.
            const Value value = found->second;
            if (value.type == Value::Proc) RunProc(value, depth);
            // An alias may name itself, or another that names it back.
            else if (value.type == Value::Operator) {
                Charge(1);
                if (depth < MaxDepth) ExecuteName(value.name, depth + 1);
            }
            else Push(value);
            return;
        }
        if (notBuiltin_.count(name) == 0) Builtin(name, depth);
    }

    // Takes the values above the nearest mark, in order. For [ 1 2 3 on an otherwise empty stack k
    // ends at 1, three values are copied and the mark goes with them. Without a mark the whole
    // stack becomes the array.
    void EndArray() {
        Value array = Value::Of(Value::Array);
        array.list = std::make_shared<ValueList>();
        size_t k = stack_.size();
        while (k > 0 && stack_[k - 1].type != Value::Mark) --k;
        Charge(stack_.size() - k);
        for (size_t j = k; j < stack_.size(); ++j) array.list->push_back(stack_[j]);
        stack_.resize(k > 0 ? k - 1 : 0);
        Push(std::move(array));
    }

    // Accepts only six numbers and leaves m unchanged otherwise, so a caller can keep a default in
    // it.
    static bool MatrixOf(const Value& v, Matrix& m) {
        if (v.type != Value::Array || !v.list || v.list->size() != 6) return false;
        double x[6];
        for (int k = 0; k < 6; ++k) {
            if ((*v.list)[static_cast<size_t>(k)].type != Value::Number) return false;
            x[k] = (*v.list)[static_cast<size_t>(k)].num;
        }
        m = {x[0], x[1], x[2], x[3], x[4], x[5]};
        return true;
    }
    static Value MatrixValue(const Matrix& m) {
        Value v = Value::Of(Value::Array);
        v.list = std::make_shared<ValueList>();
        for (double x : {m.a, m.b, m.c, m.d, m.e, m.f}) v.list->push_back(Value::Num(x));
        return v;
    }
    // The transform operators take an optional matrix operand: with one they
    // fill and return it instead of changing the current matrix.
    void Transform(const Matrix& t) {
        if (!stack_.empty() && stack_.back().type == Value::Array) {
            Pop();
            Push(MatrixValue(t));
        } else {
            // The new map acts on user coordinates before the current matrix does, so operators
            // written first end up outermost.
            gs_.ctm = gs_.ctm.After(t);
        }
    }

    // --- path construction, in device space (points) ---
    void MoveTo(Point2 p) {
        // Keeps the subpath before this one open. A moveto with nothing drawn after it leaves a
        // single point, which FinishSubpath drops.
        FinishSubpath(false);
        current_ = p;
        hasCurrent_ = true;
        subpathStart_ = p;
        subpath_.clear();
        subpath_.push_back(p);
    }
    void LineTo(Point2 p) {
        if (!hasCurrent_) {
            MoveTo(p);
            return;
        }
        if (subpath_.empty()) subpath_.push_back(current_);
        subpath_.push_back(p);
        current_ = p;
    }
    void CurveTo(Point2 p1, Point2 p2, Point2 p3) {
        if (!hasCurrent_) MoveTo(p1);
        if (subpath_.empty()) subpath_.push_back(current_);
        scratch_.Clear();
        scratch_.StartPolyline();
        // The tolerance is divided by the length of a point in mm because the path is in points
        // and only Run scales it to millimetres.
        AppendCubic(scratch_, current_, p1, p2, p3, CurveTolerance / MmPerPoint);
        ChargePoints(scratch_.Points.size());
        for (const Point2& q : scratch_.Points) subpath_.push_back(q);
        // The end is set to p3 exactly: ClosePath and Paint compare end points without a
        // tolerance, and a rounding difference would add a tiny extra segment.
        subpath_.back() = p3;
        current_ = p3;
    }
    void ClosePath() {
        if (!hasCurrent_) return;
        if (subpath_.size() >= 2) {
            const Point2 first = subpath_.front();
            // The first point is added only if the path does not already end on it, so a square
            // drawn with all four sides stays at five points.
            if (subpath_.back().X != first.X || subpath_.back().Y != first.Y) subpath_.push_back(first);
        }
        FinishSubpath(false);
        // After closepath the current point is the start of the subpath, and a lineto that follows
        // draws from there. The single point kept for it is dropped by FinishSubpath if nothing
        // follows.
        current_ = subpathStart_;
        subpath_.assign(1, current_);
    }
    void FinishSubpath(bool close) {
        if (subpath_.size() >= 2) {
            if (close && (subpath_.back().X != subpath_.front().X || subpath_.back().Y != subpath_.front().Y))
                subpath_.push_back(subpath_.front());
            path_.StartPolyline();
            for (const Point2& p : subpath_) path_.Add(p);
        }
        subpath_.clear();
    }
    void NewPath() {
        path_.Clear();
        subpath_.clear();
        hasCurrent_ = false;
    }
    // fill closes every subpath, stroke takes them as they are.
    void Paint(bool fill) {
        // Closes only the last subpath; those that a moveto ended before were stored open and are
        // closed in the loop below.
        FinishSubpath(fill);
        for (size_t k = 0; k < path_.Count(); ++k) {
            if (path_.Size(k) < 2) continue;
            painted_.StartPolyline();
            bool open = true;
            if (fill) {
                const Point2 a = path_.Points[path_.Begin(k)], b = path_.Points[path_.End(k) - 1];
                open = a.X != b.X || a.Y != b.Y;
            }
            for (size_t j = path_.Begin(k); j < path_.End(k); ++j) painted_.Add(path_.Points[j]);
            if (fill && open) painted_.Add(path_.Points[path_.Begin(k)]);
        }
        // Painting uses the path up, as in PostScript, so the next path starts from nothing.
        NewPath();
    }
    void Arc(double x, double y, double r, double a1, double a2, bool clockwise) {
        if (clockwise) {
            while (a2 > a1) a2 -= 360.0;
        } else {
            while (a2 < a1) a2 += 360.0;
        }
        if (!std::isfinite(a2)) return;
        const Point2 c = gs_.ctm.Apply(x, y);
        // The radius is mapped along both axes, so an arc under an uneven scale or a rotation
        // becomes the matching ellipse: with 2 1 scale and r 5, u is (10, 0) and v is (0, 5).
        const Point2 u = gs_.ctm.ApplyVector(r, 0), v = gs_.ctm.ApplyVector(0, r);
        const double t0 = a1 * Pi / 180.0, sweep = (a2 - a1) * Pi / 180.0;
        const Point2 start{c.X + std::cos(t0) * u.X + std::sin(t0) * v.X, c.Y + std::cos(t0) * u.Y + std::sin(t0) * v.Y};
        // An arc joins on to an existing path with a straight line from the current point.
        if (hasCurrent_) LineTo(start);
        else MoveTo(start);
        scratch_.Clear();
        scratch_.StartPolyline();
        AppendConic(scratch_, c, u, v, t0, sweep, CurveTolerance / MmPerPoint, false);
        ChargePoints(scratch_.Points.size());
        for (const Point2& q : scratch_.Points) subpath_.push_back(q);
        if (!subpath_.empty()) current_ = subpath_.back();
    }
    // Tangent arc of arct/arcto in user space; returns the tangent points.
    bool ArcTo(double x1, double y1, double x2, double y2, double r, double t[4]) {
        if (!hasCurrent_) return false;
        Matrix inv;
        if (!gs_.ctm.Inverse(inv)) return false;
        // The current point is kept in device space, while the corner, the end and the radius are
        // in user space, so it is mapped back first.
        const Point2 p0 = inv.Apply(current_.X, current_.Y);
        double ax = p0.X - x1, ay = p0.Y - y1, bx = x2 - x1, by = y2 - y1;
        const double la = std::hypot(ax, ay), lb = std::hypot(bx, by);
        if (!(la > 0) || !(lb > 0)) return false;
        ax /= la, ay /= la, bx /= lb, by /= lb;
        const double cross = ax * by - ay * bx;
        const double theta = std::acos(std::clamp(ax * bx + ay * by, -1.0, 1.0));
        // Legs in one line, or a radius that is not positive, leave no arc to fit; the path then
        // goes straight to the corner, and both tangent points are the corner.
        if (std::fabs(cross) < 1e-12 || !(r > 0)) {
            LineTo(gs_.ctm.Apply(x1, y1));
            t[0] = t[2] = x1, t[1] = t[3] = y1;
            return true;
        }
        // From (0, 0) round the corner (10, 0) towards (10, 10) with r 2, theta is 90 degrees and
        // dist is 2: the tangent points are (8, 0) and (10, 2), and the centre, found on the
        // bisector, is (8, 2).
        const double dist = r / std::tan(theta / 2.0);
        t[0] = x1 + ax * dist, t[1] = y1 + ay * dist, t[2] = x1 + bx * dist, t[3] = y1 + by * dist;
        double mx = ax + bx, my = ay + by;
        const double ml = std::hypot(mx, my);
        mx /= ml, my /= ml;
        const double toCentre = r / std::sin(theta / 2.0);
        const double cx = x1 + mx * toCentre, cy = y1 + my * toCentre;
        const double a1 = std::atan2(t[1] - cy, t[0] - cx) * 180.0 / Pi;
        const double a2 = std::atan2(t[3] - cy, t[2] - cx) * 180.0 / Pi;
        // Arc draws the line to the first tangent point itself. In the example cross is -1, so the
        // arc runs counterclockwise from -90 to 0 degrees.
        Arc(cx, cy, r, a1, a2, cross > 0);
        return true;
    }

    // Returns true when the name is one of those below, even if its operands were missing, so
    // ExecuteName looks no further. None is longer than two characters, and longer names leave at
    // once.
    bool IllustratorOperator(const std::string& n) {
        double x[6];
        if (n.size() > 2) return false;
        const Matrix& m = gs_.ctm;
        if (n == "m") {
            if (Numbers(2, x)) MoveTo(m.Apply(x[0], x[1]));
        } else if (n == "l" || n == "L") {
            if (Numbers(2, x)) LineTo(m.Apply(x[0], x[1]));
        } else if (n == "c" || n == "C") {
            if (Numbers(6, x)) CurveTo(m.Apply(x[0], x[1]), m.Apply(x[2], x[3]), m.Apply(x[4], x[5]));
        } else if (n == "v" || n == "V") {
            // The first control point is the current point; the y operator instead lets the second
            // fall on the end point.
            if (Numbers(4, x)) CurveTo(current_, m.Apply(x[0], x[1]), m.Apply(x[2], x[3]));
        } else if (n == "y" || n == "Y") {
            if (Numbers(4, x)) CurveTo(m.Apply(x[0], x[1]), m.Apply(x[2], x[3]), m.Apply(x[2], x[3]));
        } else if (n == "f" || n == "b") {
            // f, b and s close the subpath before painting, their upper case forms do not. For the
            // fills both give the same outline, as Paint closes what is open.
            ClosePath();
            Paint(true);
        } else if (n == "F" || n == "B") {
            Paint(true);
        } else if (n == "s") {
            ClosePath();
            Paint(false);
        } else if (n == "S") {
            Paint(false);
        } else if (n == "n" || n == "N") {
            NewPath();
        } else if (n == "h" || n == "H") {
            ClosePath();
        } else if (n == "W" || n == "u" || n == "U" || n == "*u" || n == "*U" || n == "q" || n == "Q") {
            // clip and grouping marks: nothing to draw
        } else {
            return false;
        }
        return true;
    }

    void Builtin(const std::string& name, int depth) {
        // A view compares its length first: the long chain below then costs
        // little for the names it passes by (a file may call them millions of times).
        const std::string_view n = name;
        double x[6];
        // A reference: setting m in the branches below changes the current matrix itself.
        Matrix& m = gs_.ctm;
        // Path construction.
        if (n == "moveto") {
            if (Numbers(2, x)) MoveTo(m.Apply(x[0], x[1]));
        } else if (n == "lineto") {
            if (Numbers(2, x)) LineTo(m.Apply(x[0], x[1]));
        } else if (n == "curveto") {
            if (Numbers(6, x)) CurveTo(m.Apply(x[0], x[1]), m.Apply(x[2], x[3]), m.Apply(x[4], x[5]));
        } else if (n == "rmoveto" || n == "rlineto") {
            if (Numbers(2, x) && hasCurrent_) {
                // The offset goes through ApplyVector because current_ already includes the
                // translation of the matrix.
                const Point2 d = m.ApplyVector(x[0], x[1]);
                const Point2 p{current_.X + d.X, current_.Y + d.Y};
                if (n == "rmoveto") MoveTo(p);
                else LineTo(p);
            }
        } else if (n == "rcurveto") {
            if (Numbers(6, x) && hasCurrent_) {
                // All three points are relative to the same starting point: from (10, 10), 1 0 2 0
                // 3 1 rcurveto ends at (13, 11) under the identity matrix.
                auto rel = [&](double dx, double dy) {
                    const Point2 d = m.ApplyVector(dx, dy);
                    return Point2{current_.X + d.X, current_.Y + d.Y};
                };
                CurveTo(rel(x[0], x[1]), rel(x[2], x[3]), rel(x[4], x[5]));
            }
        } else if (n == "closepath") {
            ClosePath();
        } else if (n == "newpath") {
            NewPath();
        } else if (n == "arc" || n == "arcn") {
            if (Numbers(5, x)) Arc(x[0], x[1], x[2], x[3], x[4], n == "arcn");
        } else if (n == "arct" || n == "arcto") {
            double t[4];
            // Both names draw the same arc; only arcto leaves the four tangent coordinates on the
            // stack.
            if (Numbers(5, x) && ArcTo(x[0], x[1], x[2], x[3], x[4], t) && n == "arcto")
                for (double v : t) Push(Value::Num(v));
        } else if (n == "rectfill" || n == "rectstroke" || n == "re") {
            // Operands are x, y, width and height. The corners are mapped one by one, so a rotated
            // matrix gives a tilted rectangle; 10 20 30 5 runs (10, 20), (40, 20), (40, 25), (10,
            // 25) and back.
            if (Numbers(4, x)) {
                if (n != "re") NewPath();
                MoveTo(m.Apply(x[0], x[1]));
                LineTo(m.Apply(x[0] + x[2], x[1]));
                LineTo(m.Apply(x[0] + x[2], x[1] + x[3]));
                LineTo(m.Apply(x[0], x[1] + x[3]));
                ClosePath();
                // re only adds to the path and waits for a painting operator; the other two paint
                // at once.
                if (n != "re") Paint(n == "rectfill");
            }
        } else if (n == "fill" || n == "eofill") {
            Paint(true);
        } else if (n == "stroke") {
            Paint(false);
        } else if (n == "clip" || n == "eoclip") {
            // the path stays for the newpath that follows
        } else if (n == "rectclip") {
            Numbers(4, x);
        } else if (n == "currentpoint") {
            Matrix inv;
            if (hasCurrent_ && m.Inverse(inv)) {
                const Point2 p = inv.Apply(current_.X, current_.Y);
                Push(Value::Num(p.X));
                Push(Value::Num(p.Y));
            }
        }
        // Graphics state and matrices.
        else if (n == "gsave" || n == "save") {
            saved_.push_back(gs_);
            // Stands for the save object that restore pops again.
            if (n == "save") Push(Value::Of(Value::Null));
        } else if (n == "grestore" || n == "restore") {
            if (n == "restore") Pop();
            if (!saved_.empty()) {
                gs_ = saved_.back();
                saved_.pop_back();
            }
        } else if (n == "translate") {
            const bool withMatrix = !stack_.empty() && stack_.back().type == Value::Array;
            Value mat;
            // The matrix lies above the numbers: it is set aside to read them, then put back so
            // that Transform finds it and returns the new matrix on the stack. scale and rotate do
            // the same.
            if (withMatrix) mat = Pop();
            if (Numbers(2, x)) {
                if (withMatrix) Push(mat);
                Transform({1, 0, 0, 1, x[0], x[1]});
            }
        } else if (n == "scale") {
            const bool withMatrix = !stack_.empty() && stack_.back().type == Value::Array;
            Value mat;
            if (withMatrix) mat = Pop();
            if (Numbers(2, x)) {
                if (withMatrix) Push(mat);
                Transform({x[0], 0, 0, x[1], 0, 0});
            }
        } else if (n == "rotate") {
            const bool withMatrix = !stack_.empty() && stack_.back().type == Value::Array;
            Value mat;
            if (withMatrix) mat = Pop();
            if (Numbers(1, x)) {
                if (withMatrix) Push(mat);
                const double r = x[0] * Pi / 180.0;
                // For 90 degrees the first four numbers are 0, 1, -1, 0, which turns (1, 0) to (0,
                // 1).
                Transform({std::cos(r), std::sin(r), -std::sin(r), std::cos(r), 0, 0});
            }
        } else if (n == "concat") {
            Matrix t;
            if (!stack_.empty() && MatrixOf(stack_.back(), t)) {
                Pop();
                m = m.After(t);
            } else {
                Pop();
            }
        } else if (n == "concatmatrix") {
            Matrix a, b;
            Value third = Pop(), second = Pop(), first = Pop();
            // The first matrix acts first. The result is a new array; the third operand is only
            // given back when the two others are not both matrices.
            if (MatrixOf(first, a) && MatrixOf(second, b)) Push(MatrixValue(b.After(a)));
            else Push(third);
        } else if (n == "matrix") {
            Push(MatrixValue(Matrix{}));
        } else if (n == "currentmatrix") {
            // Fills the operand in place: procedures keep it to restore later.
            Value target = Pop();
            if (target.type == Value::Array && target.list && target.list->size() == 6) {
                const double e[6] = {m.a, m.b, m.c, m.d, m.e, m.f};
                for (size_t k = 0; k < 6; ++k) (*target.list)[k] = Value::Num(e[k]);
                Push(target);
            } else {
                Push(MatrixValue(m));
            }
        } else if (n == "defaultmatrix") {
            Pop();
            Push(MatrixValue(Matrix{}));
        } else if (n == "setmatrix") {
            Matrix t;
            // Replaces the current matrix instead of combining with it; an operand that is no
            // matrix is ignored.
            if (MatrixOf(Pop(), t)) m = t;
        } else if (n == "initmatrix") {
            m = Matrix{};
        } else if (n == "transform" || n == "itransform" || n == "dtransform" || n == "idtransform") {
            Matrix t = m;
            if (!stack_.empty() && stack_.back().type == Value::Array) MatrixOf(Pop(), t);
            // Only the two inverse forms start with i. For a matrix that cannot be inverted the
            // two coordinates stay on the stack as they were.
            if (n[0] == 'i' && !t.Inverse(t)) return;
            if (Numbers(2, x)) {
                const Point2 p = (n == "transform" || n == "itransform") ? t.Apply(x[0], x[1]) : t.ApplyVector(x[0], x[1]);
                Push(Value::Num(p.X));
                Push(Value::Num(p.Y));
            }
        }
        // Definitions.
        else if (n == "def" || n == "store") {
            // Operands are popped from the top down, so the value comes before the key. All names
            // go into the one dict_, whichever dictionary is open.
            Value value = Pop(), key = Pop();
            if (key.type == Value::LitName || key.type == Value::Name) dict_[key.name] = std::move(value);
        } else if (n == "load") {
            Value key = Pop();
            const auto f = dict_.find(key.name);
            if (f != dict_.end()) Push(f->second);
            else {
                // A name the program has not defined may be a built-in one: an Operator holding
                // the name lets /m /moveto load def work as an alias.
                Value op = Value::Of(Value::Operator);
                op.name = key.name;
                Push(op);
            }
        } else if (n == "where") {
            Value key = Pop();
            // Built-in names are not in dict_ and count as not found, so a prolog that asks first
            // takes its branch for an undefined name.
            if (dict_.count(key.name)) {
                Push(Value::Of(Value::Dict));
                Push(Value::Boolean(true));
            } else {
                Push(Value::Boolean(false));
            }
        } else if (n == "known") {
            Value key = Pop();
            Pop();
            Push(Value::Boolean(dict_.count(key.name) > 0));
        } else if (n == "bind" || n == "readonly" || n == "executeonly" || n == "noaccess" || n == "cvx" ||
                   n == "cvlit") {
            // the value stays as it is
        } else if (n == "dict" || n == "array" || n == "string") {
            Value size = Pop();
            if (n == "array") {
                Value a = Value::Of(Value::Array);
                a.list = std::make_shared<ValueList>();
                const double count = size.type == Value::Number ? size.num : 0.0;
                // A size outside this range, or one that is no number, gives an empty array. The
                // new elements are Null.
                if (count > 0 && count <= 65536) {
                    Charge(static_cast<size_t>(count));
                    a.list->resize(static_cast<size_t>(count));
                }
                Push(a);
            } else {
                Push(Value::Of(n == "dict" ? Value::Dict : Value::String));
            }
        } else if (n == "begin" || n == "setfont" || n == "setlinewidth" || n == "setgray" || n == "setlinecap" ||
                   n == "setlinejoin" || n == "setmiterlimit" || n == "setflat" || n == "setcolorspace" ||
                   n == "show" || n == "setoverprint" || n == "setstrokeadjust" || n == "setpagedevice") {
            // These draw nothing here; their one operand is taken off so that it does not pile up
            // under the commands after them.
            Pop();
        } else if (n == "setrgbcolor" || n == "sethsbcolor") {
            Drop(3);
        } else if (n == "setcmykcolor") {
            Drop(4);
        } else if (n == "setdash" || n == "selectfont" || n == "moveto_show") {
            Drop(2);
        } else if (n == "userdict" || n == "globaldict" || n == "systemdict" || n == "currentdict" ||
                   n == "statusdict" || n == "findfont" || n == "currentfile") {
            if (n == "findfont") Pop();
            Push(Value::Of(Value::Dict));
        } else if (n == "astore") {
            Value a = Pop();
            if (a.type == Value::Array && a.list) {
                const size_t k = a.list->size();
                Charge(k);
                // The array is on top and its values below: 7 8 9 and a three-element array fill
                // it in that order. With too few values the array comes back unchanged.
                if (stack_.size() >= k) {
                    for (size_t j = 0; j < k; ++j) (*a.list)[j] = stack_[stack_.size() - k + j];
                    stack_.resize(stack_.size() - k);
                }
                Push(a);
            }
        } else if (n == "aload") {
            Value a = Pop();
            if ((a.type == Value::Array || a.type == Value::Proc) && a.list) {
                Charge(a.list->size());
                for (const Value& e : *a.list) Push(e);
            }
            Push(a);
        } else if (n == "length") {
            Value a = Pop();
            Push(Value::Num(a.list ? static_cast<double>(a.list->size()) : 0.0));
        } else if (n == "get") {
            Value key = Pop(), obj = Pop();
            if (obj.type == Value::Dict && (key.type == Value::LitName || key.type == Value::Name)) {
                const auto f = dict_.find(key.name);
                // A Dict value has no entries of its own, so the name is looked up in dict_; an
                // undefined one gives Null.
                Push(f != dict_.end() ? f->second : Value());
            } else if ((obj.type == Value::Array || obj.type == Value::Proc) && obj.list && key.type == Value::Number &&
                key.num >= 0 && key.num < static_cast<double>(obj.list->size()))
                Push((*obj.list)[static_cast<size_t>(key.num)]);
            else Push(Value::Num(0));
        } else if (n == "put") {
            Value v = Pop(), key = Pop(), obj = Pop();
            // Every dictionary is one here: a put into any of them defines the name.
            if (obj.type == Value::Dict && (key.type == Value::LitName || key.type == Value::Name))
                dict_[key.name] = v;
            else if (obj.type == Value::Array && obj.list && key.type == Value::Number && key.num >= 0 &&
                key.num < static_cast<double>(obj.list->size()))
                (*obj.list)[static_cast<size_t>(key.num)] = v;
        }
        // Stack.
        else if (n == "pop") {
            Pop();
        } else if (n == "exch") {
            if (Has(2)) std::swap(stack_[stack_.size() - 1], stack_[stack_.size() - 2]);
        } else if (n == "dup") {
            // Push takes its own copy first, so the element is not lost when the stack moves while
            // growing.
            if (Has(1)) Push(stack_.back());
        } else if (n == "copy") {
            Value k = Pop();
            if (k.type == Value::Number && k.num >= 0 && k.num <= static_cast<double>(stack_.size())) {
                const size_t c = static_cast<size_t>(k.num), base = stack_.size() - c;
                Charge(c);
                for (size_t j = 0; j < c; ++j) Push(stack_[base + j]);
            }
        } else if (n == "index") {
            Value k = Pop();
            if (k.type == Value::Number && k.num >= 0 && k.num < static_cast<double>(stack_.size()))
                Push(stack_[stack_.size() - 1 - static_cast<size_t>(k.num)]);
        } else if (n == "roll") {
            // A count below 1 rolls nothing (and would divide by zero below).
            if (Numbers(2, x) && x[0] >= 1 && x[0] <= static_cast<double>(stack_.size())) {
                const long long count = static_cast<long long>(x[0]);
                // Brings the shift into 0 to count - 1: for 3 -1 roll it becomes 2, and a b c
                // turns into b c a. A shift of 1 gives c a b.
                long long shift = WholeNumber(x[1]) % count;
                if (shift < 0) shift += count;
                Charge(static_cast<size_t>(count));
                std::rotate(stack_.end() - count, stack_.end() - shift, stack_.end());
            }
        } else if (n == "clear") {
            stack_.clear();
        } else if (n == "count") {
            Push(Value::Num(static_cast<double>(stack_.size())));
        } else if (n == "mark") {
            Push(Value::Of(Value::Mark));
        } else if (n == "cleartomark") {
            Charge(stack_.size());
            while (!stack_.empty() && stack_.back().type != Value::Mark) stack_.pop_back();
            Pop();
        } else if (n == "counttomark") {
            // Paid for by the height of the stack, since the search for the mark may run to its
            // bottom.
            Charge(stack_.size());
            size_t k = stack_.size();
            while (k > 0 && stack_[k - 1].type != Value::Mark) --k;
            Push(Value::Num(static_cast<double>(stack_.size() - k)));
        }
        // Arithmetic and logic.
        else if (n == "add" || n == "sub" || n == "mul" || n == "div" || n == "idiv" || n == "mod" || n == "atan" ||
                 n == "exp") {
            if (Numbers(2, x)) {
                // Division by zero gives 0 where PostScript would raise an error. idiv and mod cut
                // towards zero: -7 2 idiv is -3 and -7 2 mod is -1.
                double r = 0;
                if (n == "add") r = x[0] + x[1];
                else if (n == "sub") r = x[0] - x[1];
                else if (n == "mul") r = x[0] * x[1];
                else if (n == "div") r = x[1] != 0 ? x[0] / x[1] : 0;
                else if (n == "idiv") r = x[1] != 0 ? std::trunc(x[0] / x[1]) : 0;
                else if (n == "mod") r = x[1] != 0 ? std::fmod(x[0], x[1]) : 0;
                else if (n == "atan") {
                    // PostScript's atan takes a numerator and a denominator and answers from 0 up
                    // to 360 degrees: -1 0 atan is -90 here and becomes 270.
                    r = std::atan2(x[0], x[1]) * 180.0 / Pi;
                    if (r < 0) r += 360.0;
                } else r = std::pow(x[0], x[1]);
                Push(Value::Num(std::isfinite(r) ? r : 0.0));
            } else Drop(2);
        } else if (n == "neg" || n == "abs" || n == "sqrt" || n == "sin" || n == "cos" || n == "round" ||
                   n == "truncate" || n == "floor" || n == "ceiling" || n == "cvi" || n == "cvr" || n == "ln" ||
                   n == "log") {
            if (Numbers(1, x)) {
                // Arguments outside the domain of sqrt, ln and log give 0; angles are in degrees.
                // round goes up on halves, so -6.5 gives -6.
                double r = x[0];
                if (n == "neg") r = -r;
                else if (n == "abs") r = std::fabs(r);
                else if (n == "sqrt") r = r >= 0 ? std::sqrt(r) : 0;
                else if (n == "sin") r = std::sin(r * Pi / 180.0);
                else if (n == "cos") r = std::cos(r * Pi / 180.0);
                else if (n == "round") r = std::floor(r + 0.5);
                else if (n == "truncate" || n == "cvi") r = std::trunc(r);
                else if (n == "floor") r = std::floor(r);
                else if (n == "ceiling") r = std::ceil(r);
                else if (n == "ln") r = r > 0 ? std::log(r) : 0;
                else if (n == "log") r = r > 0 ? std::log10(r) : 0;
                Push(Value::Num(r));
            } else Drop(1);
        } else if (n == "eq" || n == "ne" || n == "gt" || n == "lt" || n == "ge" || n == "le") {
            Value b = Pop(), a = Pop();
            bool r;
            if (a.type == Value::Number && b.type == Value::Number) {
                r = n == "eq" ? a.num == b.num : n == "ne" ? a.num != b.num : n == "gt" ? a.num > b.num
                    : n == "lt" ? a.num < b.num : n == "ge" ? a.num >= b.num : a.num <= b.num;
            } else {
                // Values that are not both numbers match by type, name and num. The ordering
                // operators give false for them.
                const bool same = a.type == b.type && a.name == b.name && a.num == b.num;
                r = n == "eq" ? same : n == "ne" ? !same : false;
            }
            Push(Value::Boolean(r));
        } else if (n == "not") {
            Value a = Pop();
            // A boolean is negated, a number has its bits flipped: 5 not gives -6.
            Push(a.type == Value::Bool ? Value::Boolean(a.num == 0) : Value::Num(static_cast<double>(~WholeNumber(a.num))));
        } else if (n == "and" || n == "or" || n == "xor") {
            Value b = Pop(), a = Pop();
            const bool p = a.num != 0, q = b.num != 0;
            Push(Value::Boolean(n == "and" ? p && q : n == "or" ? p || q : p != q));
        } else if (n == "true" || n == "false") {
            Push(Value::Boolean(n == "true"));
        } else if (n == "null") {
            Push(Value());
        } else if (n == "type") {
            Value a = Pop();
            Value t = Value::Of(Value::LitName);
            t.name = a.type == Value::Number ? "realtype" : a.type == Value::String ? "stringtype"
                     : a.type == Value::Array ? "arraytype" : a.type == Value::Bool ? "booleantype" : "nametype";
            Push(t);
        }
        // Control.
        else if (n == "exec") {
            RunProc(Pop(), depth);
        } else if (n == "if") {
            Value proc = Pop(), cond = Pop();
            // Only a true Bool runs the procedure; a number does not count as a condition.
            if (cond.type == Value::Bool && cond.num != 0) RunProc(proc, depth);
        } else if (n == "ifelse") {
            Value no = Pop(), yes = Pop(), cond = Pop();
            RunProc(cond.type == Value::Bool && cond.num != 0 ? yes : no, depth);
        } else if (n == "repeat") {
            Value proc = Pop(), count = Pop();
            if (count.type == Value::Number) {
                // The try stands around the whole loop, so exit ends all its turns and the next
                // command follows. Each turn is charged by RunProc, which also stops a huge count.
                try {
                    for (double k = 0; k < count.num; ++k) RunProc(proc, depth);
                } catch (const ExitLoop&) {
                }
            }
        } else if (n == "for") {
            Value proc = Pop();
            if (Numbers(3, x) && x[1] != 0) {
                try {
                    // The sign of the step picks the test: 0 2 6 pushes 0, 2, 4 and 6, and 3 -1 1
                    // pushes 3, 2 and 1.
                    for (double v = x[0]; x[1] > 0 ? v <= x[2] : v >= x[2]; v += x[1]) {
                        Push(Value::Num(v));
                        RunProc(proc, depth);
                    }
                } catch (const ExitLoop&) {
                }
            }
        } else if (n == "forall") {
            Value proc = Pop(), obj = Pop();
            if ((obj.type == Value::Array || obj.type == Value::Proc) && obj.list) {
                try {
                    for (const Value& e : *obj.list) {
                        Push(e);
                        RunProc(proc, depth);
                    }
                } catch (const ExitLoop&) {
                }
            }
        } else if (n == "loop") {
            Pop();  // an unbounded loop waits on input this reader does not model
        } else if (n == "exit") {
            // Unwinds through the procedure calls to the innermost repeat, for, forall or stopped,
            // or to Run when there is none.
            throw ExitLoop{};
        } else if (n == "stopped") {
            try {
                RunProc(Pop(), depth);
            } catch (const ExitLoop&) {
            }
            // False means that nothing stopped the procedure: stop has no effect in this
            // interpreter, and faulty operands raise no error. StopRunning is not caught here, so
            // a spent budget still ends the whole run.
            Push(Value::Boolean(false));
        } else if (n == "showpage" || n == "end" || n == "stop" || n == "flushfile") {
            if (n == "flushfile") Pop();
        } else {
            // Anything else draws nothing; its operands stay where they are.
            // Remembered, so that a loop calling it skips the chain above.
            notBuiltin_.insert(name);
        }
    }

    bool illustrator_;
    std::vector<Value> stack_;
    // One table for all names, whatever dictionary they were defined in; begin and end do not
    // change it.
    std::unordered_map<std::string, Value> dict_;
    std::unordered_set<std::string> notBuiltin_;
    GraphicsState gs_;
    std::vector<GraphicsState> saved_;
    // path_ holds finished subpaths until they are painted or dropped, painted_ the result of the
    // whole file, and scratch_ the points of a single curve or arc.
    PolylineSet path_, painted_, scratch_;
    std::vector<Point2> subpath_;
    // Both are in device space, so a change of the matrix does not move them. They mean something
    // only while hasCurrent_ is true.
    Point2 current_{}, subpathStart_{};
    bool hasCurrent_ = false;
    size_t steps_ = 0;
    size_t flattened_ = 0;  // points of curves and arcs
};

// Cuts the sections a path reader must not run: binary data, embedded
// documents, Illustrator's procedure sets and its private data.
std::string Prepare(std::string_view text, bool illustrator, std::string& skipped) {
    std::string out;
    out.reserve(text.size());
    size_t i = 0;
    auto skipTo = [&](std::string_view marker) {
        // Goes to just behind the marker, or to the end of the text when there is none.
        const size_t stop = text.find(marker, i);
        i = stop == std::string_view::npos ? text.size() : stop + marker.size();
    };
    while (i < text.size()) {
        // Lines end with LF, CR LF or (older Mac files) CR alone.
        const size_t nl = text.find_first_of("\r\n", i);
        size_t end = nl == std::string_view::npos ? text.size() : nl + 1;
        if (nl != std::string_view::npos && text[nl] == '\r' && end < text.size() && text[end] == '\n') ++end;
        const std::string_view line = text.substr(i, end - i);
        if (line.rfind("%%BeginData", 0) == 0) {
            // Past the opening line first, so the search starts in the section itself. What is
            // left of the closing line is then read as an ordinary line.
            i = end;
            skipTo("%%EndData");
            continue;
        }
        if (line.rfind("%%BeginBinary", 0) == 0) {
            i = end;
            skipTo("%%EndBinary");
            continue;
        }
        if (line.rfind("%%BeginDocument", 0) == 0) {
            i = end;
            skipTo("%%EndDocument");
            continue;
        }
        if (line.rfind("%AI9_PrivateDataBegin", 0) == 0 || line.rfind("%%Trailer", 0) == 0) break;
        if (illustrator) {
            static constexpr std::string_view blocks[][2] = {{"%%BeginProlog", "%%EndProlog"},
                                                             {"%%BeginResource", "%%EndResource"},
                                                             {"%%BeginProcSet", "%%EndProcSet"},
                                                             {"%%BeginSetup", "%%EndSetup"}};
            bool cut = false;
            for (const auto& block : blocks)
                if (line.rfind(block[0], 0) == 0) {
                    i = end;
                    const size_t from = i;
                    skipTo(block[1]);
                    // The closing marker is kept in the copy; the lexer passes over it as a
                    // comment.
                    skipped.append(text.substr(from, i - from));
                    skipped += '\n';
                    cut = true;
                    break;
                }
            if (cut) continue;
        }
        out.append(line);
        i = end;
    }
    return out;
}

} // namespace

// Checks the header, removes the sections that are not run, harvests aliases and then runs the
// rest. The aliases have to be in place before Run, since the drawing may call names that the cut
// blocks defined. points is empty after a failure.
int32_t ReadEps(std::string_view bytes, std::vector<ExchangePoint>& points) {
    points.clear();
    // A DOS EPS binary header points at the PostScript section.
    if (bytes.size() >= 30 && static_cast<unsigned char>(bytes[0]) == 0xC5 && static_cast<unsigned char>(bytes[1]) == 0xD0 &&
        static_cast<unsigned char>(bytes[2]) == 0xD3 && static_cast<unsigned char>(bytes[3]) == 0xC6) {
        auto word = [&](size_t at) {
            uint32_t v = 0;
            // Least significant byte first: 1E 00 00 00 gives 30.
            for (int k = 3; k >= 0; --k) v = v * 256 + static_cast<unsigned char>(bytes[at + static_cast<size_t>(k)]);
            return static_cast<size_t>(v);
        };
        const size_t offset = word(4), length = word(8);
        // Subtracting keeps offset + length from wrapping where size_t has 32 bits.
        if (offset >= bytes.size() || length > bytes.size() - offset) return ReadBadFormat;
        bytes = bytes.substr(offset, length);
    }
    if (bytes.substr(0, 2) != "%!") return ReadBadFormat;
    const std::string_view head = bytes.substr(0, 4096);
    const bool illustrator = head.find("%%Creator: Adobe Illustrator") != std::string_view::npos ||
                             head.find("%%Creator:Adobe Illustrator") != std::string_view::npos ||
                             head.find("%AI") != std::string_view::npos;
    std::string prolog;
    const std::string program = Prepare(bytes, illustrator, prolog);
    EpsInterpreter interpreter(illustrator);
    interpreter.HarvestAliases(prolog);
    const int32_t result = interpreter.Run(program, points);
    if (IsReadFailure(result)) points.clear();
    return result;
}

} // namespace plz
