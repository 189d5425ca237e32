// Blends the sprite towards white while keeping its alpha: u_white 0 draws the
// texture as it is, 1 draws a white silhouette (the growth flash).
// Interface: sampler u_texture, varyings v_texCoord (vec2) and v_color (vec4)
// from the standard position-texture-colour vertex shader, uniform u_white (float).
// Meant for straight (non-premultiplied) alpha blending, so white is full-intensity rgb.
#ifdef GL_ES
precision mediump float;
#endif

varying vec2 v_texCoord;
varying vec4 v_color;

uniform sampler2D u_texture;
uniform float u_white;

void main()
{
    vec4 texel = texture2D(u_texture, v_texCoord) * v_color;
    float w = clamp(u_white, 0.0, 1.0);
    gl_FragColor = vec4(mix(texel.rgb, vec3(1.0), w), texel.a);
}
