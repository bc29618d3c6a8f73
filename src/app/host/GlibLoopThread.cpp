#include "app/host/GlibLoopThread.h"

#include <glib.h>

namespace brisel::app {

GlibLoopThread::GlibLoopThread(GMainContext* context, Hooks hooks)
    : context_(g_main_context_ref(context)),
      loop_(g_main_loop_new(context, FALSE)),
      thread_([this, hooks = std::move(hooks)] {
        g_main_context_push_thread_default(context_);
        if (hooks.before) hooks.before();
        g_main_loop_run(loop_);
        if (hooks.after) hooks.after();
        g_main_context_pop_thread_default(context_);
      }) {}

GlibLoopThread::~GlibLoopThread() {
  quit();
  thread_.join();
  g_main_loop_unref(loop_);
  g_main_context_unref(context_);
}

void GlibLoopThread::quit() {
  std::call_once(quitting_, [this] {
    // A source on the loop's own context runs only once the loop does, so the quit cannot come too
    // early. (g_main_context_invoke would not do: it runs at once when the context is still free.)
    GSource* source = g_idle_source_new();
    g_source_set_priority(source, G_PRIORITY_HIGH);
    g_source_set_callback(
        source,
        +[](gpointer loop) -> gboolean {
          g_main_loop_quit(static_cast<GMainLoop*>(loop));
          return G_SOURCE_REMOVE;
        },
        g_main_loop_ref(loop_), reinterpret_cast<GDestroyNotify>(g_main_loop_unref));
    g_source_attach(source, context_);
    g_source_unref(source);
  });
}

}  // namespace brisel::app
