/*
 * Turns parsed JSON into game objects in two passes, run by a Job. The first walks the nodes
 * recursively, creating objects and reading component fields; a reference is queued with the scope
 * it was written in, since its target may not exist yet. The second looks the queued paths up,
 * binds them and checks that required references are set. A prefab placement opens its own scope
 * and applies its changes on top. The first failure leaves its message in the Job and ends the
 * build; on success build returns the objects and instantiate hands them to the world.
 */
#include "engine/scene/scene_loader.h"

#include "engine/core/input_limits.h"
#include "engine/core/world.h"

#include <algorithm>
#include <deque>

namespace engine {

namespace {

// Compared with Job::depth, which build starts at 0 and instantiate at 1, so a scene can nest 16
// prefabs and an instantiated prefab 15 more below itself.
constexpr int max_prefab_depth = 16;  // a prefab placing itself would never end

// A key added to this list needs its branch in object_key, which otherwise accepts it without
// effect.
bool is_object_key(std::string_view key) {
    static constexpr std::string_view keys[] = {"name", "tag", "layer", "active", "position", "rotation", "scale"};
    return std::find(std::begin(keys), std::end(keys), key) != std::end(keys);
}

}  // namespace

// The state of one build. It is filled by position in build and instantiate, so a new or moved
// member has to be matched in both brace lists.
struct SceneLoader::Job {
    // What a file's references are looked up in. The outermost file has one scope and each prefab
    // placement adds another, so two placed copies of a prefab can use the same ids without
    // clashing.
    struct Scope {
        GameObject* root = nullptr;  // a prefab instance's root; null for the scene itself
        std::map<std::string, GameObject*, std::less<>> ids;
    };

    SceneLoader& loader;
    SceneBuild build;
    // Scopes are added and not removed until the Job ends, because queued references hold an index
    // into this list and are looked up after the whole tree is built.
    std::deque<Scope> scopes;
    ReadContext ctx;
    std::string error;
    int depth = 0;
    struct Built {
        Component* component;
        std::string file;
    };
    std::vector<Built> built;  // for the check of required references
    // The field being read, named only if a message or a reference needs it.
    struct FieldPlace {
        std::string_view file;
        const Component* component = nullptr;
        std::string_view key;
        static std::string describe(const void* source) {
            const auto& p = *static_cast<const FieldPlace*>(source);
            return std::string(p.file) + ": " + path_of(p.component->game_object()) + ": " + p.component->info().name +
                   "." + std::string(p.key);
        }
    } place;

    // Returns false so that a bool method can end with it; methods that return a pointer call it
    // and then return null. The object is null for an error in a top-level node, and the message
    // then has no path.
    bool fail(std::string_view file, const GameObject* object, std::string_view message) {
        error = std::string(file) + ": " + (object ? limits::shorten(path_of(*object), 200) + ": " : std::string()) + std::string(message);
        return false;
    }

    GameObject* make(std::string name, GameObject* parent) {
        build.objects.push_back(std::make_unique<GameObject>(loader.world_, std::move(name)));
        GameObject* o = build.objects.back().get();
        if (parent)
            o->set_parent(parent, false);
        else
            build.roots.push_back(o);
        return o;
    }

    // Applies one key that is_object_key accepted; another key would pass here unnoticed, so
    // callers test first. It reads through a context of its own, which leaves the scope and field
    // place in ctx alone.
    bool object_key(GameObject& o, std::string_view key, const Value& v, std::string_view file) {
        ReadContext local;
        auto wrong = [&](std::string_view message) { return fail(file, &o, std::string(key) + ": " + std::string(message)); };
        if (key == "name") {
            std::string name;
            if (!Codec<std::string>::read(v, name, local)) return wrong(local.error);
            o.set_name(name);
        } else if (key == "tag") {
            std::string tag;
            if (!Codec<std::string>::read(v, tag, local)) return wrong(local.error);
            o.set_tag(tag);
        } else if (key == "layer") {
            int layer = 0;
            if (!Codec<int>::read(v, layer, local)) return wrong(local.error);
            if (layer < 0 || layer > 31) return wrong("a layer is 0 to 31, found " + std::to_string(layer));
            o.set_layer(layer);
        } else if (key == "active") {
            bool active = true;
            if (!Codec<bool>::read(v, active, local)) return wrong(local.error);
            o.set_active(active);
        } else if (key == "position") {
            if (!Codec<Vec3>::read(v, o.transform().local_position, local)) return wrong(local.error);
        } else if (key == "rotation") {
            if (!Codec<Quat>::read(v, o.transform().local_rotation, local)) return wrong(local.error);
        } else if (key == "scale") {
            if (!Codec<Vec3>::read(v, o.transform().local_scale, local)) return wrong(local.error);
        }
        return true;
    }

    bool register_id(const Value& v, GameObject& o, int scope, std::string_view file) {
        if (!v.is_string() || v.as_string().empty())
            return fail(file, &o, "id: expected a non-empty string, found " + describe_value(v));
        // emplace leaves an existing entry alone, so on a duplicate the iterator points at the
        // object that took the id first, and the message can name both.
        auto [it, inserted] = scopes[std::size_t(scope)].ids.emplace(v.as_string(), &o);
        if (!inserted)
            return fail(file, &o, "id: duplicate id '" + limits::shorten(v.as_string()) + "' (also on " + path_of(*it->second) + ")");
        return true;
    }

    bool read_fields(Component& c, const Value& fields, int scope, std::string_view file, bool skip_type) {
        const ClassInfo& info = c.info();
        for (const auto& [key, v] : fields.as_object()) {
            if (skip_type && key == "type") continue;
            if (key == "enabled") {
                if (!v.is_bool()) return fail(file, &c.game_object(), info.name + ".enabled: expected a bool, found " + describe_value(v));
                c.set_enabled(v.as_bool());
                continue;
            }
            const FieldInfo* field = info.field(key);
            if (!field) return fail(file, &c.game_object(), info.name + "." + limits::shorten(key) + ": unknown field");
            // Set before the read, because a reference found in the field is queued with this
            // scope and place. An override passes the placing file's scope, so a path written
            // there is looked up from that file and not inside the prefab.
            ctx.scope = scope;
            place = {file, &c, key};
            ctx.set_where(&FieldPlace::describe, &place);
            if (!field->read(c, v, ctx))
                return fail(file, &c.game_object(), info.name + "." + key + ": " + ctx.error);
        }
        return true;
    }

    bool components(GameObject& o, const Value& list, int scope, std::string_view file) {
        if (!list.is_array()) return fail(file, &o, "components: expected a list, found " + describe_value(list));
        for (std::size_t i = 0; i < list.as_array().size(); ++i) {
            const Value& item = list.as_array()[i];
            const std::string at = "components[" + std::to_string(i) + "]";
            const Value* type = item.find("type");
            if (!item.is_object() || !type || !type->is_string())
                return fail(file, &o, at + ": expected an object with a \"type\", found " + describe_value(item));
            const ClassInfo* info = loader.registry_.find(type->as_string());
            if (!info) return fail(file, &o, at + ": unknown component type '" + limits::shorten(type->as_string()) + "'");
            if (!info->create) return fail(file, &o, at + ": " + info->name + " cannot be placed in a scene");
            Component& c = o.add_component(*info);
            built.push_back({&c, std::string(file)});
            if (!read_fields(c, item, scope, file, true)) return false;
        }
        return true;
    }

    GameObject* node(const Value& v, GameObject* parent, int scope, std::string_view file) {
        if (!v.is_object()) {
            fail(file, parent, "expected an object node, found " + describe_value(v));
            return nullptr;
        }
        if (v.find("prefab")) return placement(v, parent, scope, file);

        const Value* name = v.find("name");
        // The name is taken early so that messages about this node can show it. One that is not a
        // string gives "GameObject" here and is then refused by object_key in the loop below.
        GameObject* o = make(name && name->is_string() ? name->as_string() : "GameObject", parent);
        for (const auto& [key, item] : v.as_object()) {
            if (is_object_key(key)) {
                if (!object_key(*o, key, item, file)) return nullptr;
            } else if (key == "id") {
                if (!register_id(item, *o, scope, file)) return nullptr;
            } else if (key != "components" && key != "children") {
                fail(file, o, "unknown key '" + limits::shorten(key) + "'");
                return nullptr;
            }
        }
        // Components and children wait until the loop is over, so the object's own keys and id are
        // in place first, whatever their order in the file.
        if (const Value* list = v.find("components"); list && !components(*o, *list, scope, file)) return nullptr;
        if (!children(*o, v, scope, file)) return nullptr;
        return o;
    }

    bool children(GameObject& o, const Value& v, int scope, std::string_view file) {
        const Value* list = v.find("children");
        if (!list) return true;
        if (!list->is_array()) return fail(file, &o, "children: expected a list, found " + describe_value(*list));
        for (const Value& child : list->as_array())
            if (!node(child, &o, scope, file)) return false;
        return true;
    }

    // Builds a prefab's tree under the parent and then changes it in a fixed order: the keys of
    // the placement, the overrides, and last the extra children. With nested prefabs the inner
    // placement is finished first, so an outer override has the last word.
    GameObject* placement(const Value& v, GameObject* parent, int scope, std::string_view file) {
        const Value& prefab_name = *v.find("prefab");
        if (!prefab_name.is_string()) {
            fail(file, parent, "prefab: expected a file name, found " + describe_value(prefab_name));
            return nullptr;
        }
        if (depth >= max_prefab_depth) {
            fail(file, parent, "prefab '" + limits::shorten(prefab_name.as_string()) + "' is nested too deeply (does it place itself?)");
            return nullptr;
        }
        std::string prefab_error;
        const Value* doc = loader.prefab(prefab_name.as_string(), prefab_error);
        if (!doc) {
            fail(file, parent, prefab_error);
            return nullptr;
        }
        const int inner = int(scopes.size());
        scopes.emplace_back();
        ++depth;
        // front() relies on check_document having refused a prefab without exactly one root.
        // Messages from inside the tree name the prefab file, not the file that places it.
        GameObject* root = node(doc->find("objects")->as_array().front(), parent, inner, prefab_name.as_string());
        --depth;
        if (!root) return nullptr;
        scopes[std::size_t(inner)].root = root;

        // A key here replaces the prefab's value and is not combined with it: a root at [0, 1, 0]
        // placed with "position": [5, 0, 0] ends at [5, 0, 0].
        for (const auto& [key, item] : v.as_object()) {
            if (is_object_key(key)) {
                if (!object_key(*root, key, item, file)) return nullptr;
            } else if (key == "id") {
                if (!register_id(item, *root, scope, file)) return nullptr;
            } else if (key != "prefab" && key != "overrides" && key != "children") {
                fail(file, root, "unknown key '" + limits::shorten(key) + "' in a prefab placement");
                return nullptr;
            }
        }
        // Runs before the placement's children are added, so an override path reaches objects of
        // the prefab and not those children.
        if (const Value* overrides = v.find("overrides"); overrides && !apply_overrides(*root, *overrides, scope, file))
            return nullptr;
        if (!children(*root, v, scope, file)) return nullptr;
        return root;
    }

    bool apply_overrides(GameObject& root, const Value& overrides, int scope, std::string_view file) {
        if (!overrides.is_object())
            return fail(file, &root, "overrides: expected an object keyed by path, found " + describe_value(overrides));
        for (const auto& [path, changes] : overrides.as_object()) {
            GameObject* target = root.find_child(path);
            if (!target) return fail(file, &root, "overrides: the prefab has no object at '" + limits::shorten(path) + "'");
            if (!changes.is_object())
                return fail(file, target, "overrides: expected an object, found " + describe_value(changes));
            for (const auto& [key, item] : changes.as_object()) {
                if (is_object_key(key)) {
                    if (!object_key(*target, key, item, file)) return false;
                    continue;
                }
                Component* c = nullptr;
                // The first component of that type is taken; where an object has two, an override
                // does not reach the second.
                for (const auto& candidate : target->components())
                    if (candidate->info().name == key) {
                        c = candidate.get();
                        break;
                    }
                if (!c) return fail(file, target, "overrides: no component " + limits::shorten(key) + " on this object of the prefab");
                if (!item.is_object())
                    return fail(file, target, "overrides: " + key + ": expected an object of fields, found " + describe_value(item));
                if (!read_fields(*c, item, scope, file, false)) return false;
            }
        }
        return true;
    }

    // Finds the target of a reference, or null. "#wheel" looks up the id wheel in the scope;
    // another path starts at the prefab's root if the scope has one, and otherwise at the roots of
    // the scene being built.
    GameObject* resolve(std::string_view path, const Scope& scope) const {
        if (path.starts_with('#')) {
            auto it = scope.ids.find(path.substr(1));
            return it == scope.ids.end() ? nullptr : it->second;
        }
        if (scope.root) return scope.root->find_child(path);
        // Splits off the root's name: "Canvas/Panel/Icon" gives Canvas and Panel/Icon, while
        // "Canvas" leaves an empty rest, which means the root itself.
        const auto slash = path.find('/');
        const std::string_view first = path.substr(0, slash);
        const std::string_view rest = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
        // Roots may share a name, so one that lacks the rest of the path does not end the search.
        for (GameObject* root : build.roots)
            if (root->name() == first)
                if (GameObject* found = root->find_child(rest)) return found;
        // Objects kept alive from earlier scenes may be named too.
        GameObject* live = loader.world_.find(path);
        // An object of the running scene is turned down: the scene manager destroys those before
        // the new tree joins the world.
        return live && loader.world_.kept_alive(*live) ? live : nullptr;
    }

    // Reads the targets back from the components, so a reference set by an override counts too. It
    // must come after binding, as a reference still in the queue would look unset.
    bool check_required() {
        for (const auto& [c, file] : built)
            for (const auto& field : c->info().fields)
                if (field.required && !field.target(*c))
                    return fail(file, &c->game_object(), c->info().name + "." + field.name + ": required reference is not set");
        return true;
    }

    // The size is read again on each round and path, where and bind are copied, so the list may
    // grow while bind runs: growth can move the storage, and entries added at the end are handled
    // by this same loop.
    bool resolve_refs() {
        for (std::size_t i = 0; i < ctx.refs.size(); ++i) {
            const std::string path = ctx.refs[i].path;
            const std::string where = ctx.refs[i].where;
            auto bind = ctx.refs[i].bind;  // binding may queue more
            GameObject* target = resolve(path, scopes[std::size_t(ctx.refs[i].scope)]);
            if (!target) {
                error = where + ": dangling reference '" + limits::shorten(path) + "'";
                return false;
            }
            std::string why;
            if (!bind(target, why)) {
                error = where + ": '" + limits::shorten(path) + "': " + why;
                return false;
            }
        }
        return check_required();
    }
};

SceneLoader::SceneLoader(World& world, const ClassRegistry& registry, const ContentMounts& content)
    : world_(world), registry_(registry), content_(content), prefabs_generation_(content.generation()) {
    world_.set_service(this);
}

// Withdraws the service only if it is still this loader, so one registered later for the same
// world keeps its place.
SceneLoader::~SceneLoader() {
    if (world_.service<SceneLoader>() == this) world_.set_service<SceneLoader>(nullptr);
}

std::optional<Value> SceneLoader::read_file(std::string_view file, std::string& error) const {
    return content_.read_json(file, error);
}

namespace {
bool check_document(const Value& doc, std::string_view file, bool one_root, std::string& error) {
    const Value* objects = doc.find("objects");
    if (!doc.is_object() || !objects || !objects->is_array()) {
        error = std::string(file) + ": expected { \"objects\": [ ... ] }";
        return false;
    }
    for (const auto& [key, ignored] : doc.as_object())
        if (key != "objects") {
            error = std::string(file) + ": unknown key '" + limits::shorten(key) + "'";
            return false;
        }
    if (one_root && objects->as_array().size() != 1) {
        error = std::string(file) + ": a prefab holds exactly one root object, found " +
                std::to_string(objects->as_array().size());
        return false;
    }
    return true;
}
}  // namespace

// Returns a parsed prefab from the cache, reading it on first use. A failure is not stored, so the
// next call tries the file again. The pointer lasts until a call after a change of mounts clears
// the cache; adding other prefabs does not move it, as std::map keeps its entries in place.
const Value* SceneLoader::prefab(std::string_view file, std::string& error) {
    // A bundle mounted or unmounted may bring other copies of the same prefab names.
    if (const auto now = content_.generation(); now != prefabs_generation_) {
        prefabs_.clear();
        prefabs_generation_ = now;
    }
    if (auto it = prefabs_.find(file); it != prefabs_.end()) return &it->second;
    auto doc = read_file(file, error);
    if (!doc || !check_document(*doc, file, true, error)) return nullptr;
    return &prefabs_.emplace(std::string(file), std::move(*doc)).first->second;
}

std::optional<SceneBuild> SceneLoader::build(const Value& document, std::string_view file, std::string& error) {
    if (!check_document(document, file, false, error)) return std::nullopt;
    Job job{*this, {}, {}, {}, {}, 0, {}, {}};
    job.ctx.registry = &registry_;
    // Scope 0 is the scene's own. Its root stays null, which makes resolve search the scene's
    // roots.
    job.scopes.emplace_back();
    for (const Value& item : document.find("objects")->as_array()) {
        if (!job.node(item, nullptr, 0, file)) {
            error = job.error;
            return std::nullopt;
        }
    }
    if (!job.resolve_refs()) {
        error = job.error;
        return std::nullopt;
    }
    return std::move(job.build);
}

std::optional<SceneBuild> SceneLoader::build_file(std::string_view file, std::string& error) {
    auto doc = read_file(file, error);
    if (!doc) return std::nullopt;
    return build(*doc, file, error);
}

// The tree is built with no parent and gets it in adopt, so an error before that leaves the parent
// untouched. The returned pointer does not own the object.
GameObject* SceneLoader::instantiate(std::string_view prefab_file, GameObject* parent, std::string& error) {
    const Value* doc = prefab(prefab_file, error);
    if (!doc) return nullptr;
    Job job{*this, {}, {}, {}, {}, 1, {}, {}};
    job.ctx.registry = &registry_;
    job.scopes.emplace_back();
    GameObject* root = job.node(doc->find("objects")->as_array().front(), nullptr, 0, prefab_file);
    if (!root) {
        error = job.error;
        return nullptr;
    }
    // With a root set, paths are looked up inside the prefab, so the new tree cannot name other
    // objects of the world.
    job.scopes[0].root = root;
    if (!job.resolve_refs()) {
        error = job.error;
        return nullptr;
    }
    world_.adopt(std::move(job.build.objects), {root}, parent);
    return root;
}

}  // namespace engine
